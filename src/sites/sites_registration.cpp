/*
 * Makes the site components known to the engine by type and attaches named operations to them, so
 * that level data can call their methods. RegisterSitesComponents is the way in and runs one
 * helper for the trigger pads and one for the buildings. Each helper registers a type first and
 * then adds operations to the entry it got back.
 */
#include "sites/sites_registration.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/type_registration.h"
#include "sites/construction.h"
#include "sites/exchange_building.h"
#include "sites/trigger_point.h"
#include "sites/upgrade_building.h"

namespace tt {

namespace {

// Trigger pads.
void RegisterTriggerPads() {
    // Held by reference, so the operations are added to the registered entry itself and not to a
    // copy.
    auto& pad = RegisterComponentType<TriggerPoint>();
    AddOperation(pad, "TriggerEnter", &TriggerPoint::TriggerEnter);
    AddOperation(pad, "TriggerExit", &TriggerPoint::TriggerExit);
    AddOperation(pad, "DestroyObj", &TriggerPoint::DestroyObj);
    AddOperation(pad, "ActivateObject", &TriggerPoint::ActivateObject);
}

// Construction sites, exchange buildings and upgrade buildings.
void RegisterEconomyBuildings() {
    auto& site = RegisterComponentType<Construction>();
    AddOperation(site, "OnEnterConstruction", &Construction::OnEnterConstruction);
    AddOperation(site, "OnExitConstruction", &Construction::OnExitConstruction);
    // From level data a payment leaves from the site itself.
    site.operations.push_back(
        {"AddMoneyToConstruction", "(int)", [](Component& c, const std::vector<ActionArg>& args) {
             // The cast relies on this operation being listed only under Construction, so the
             // component passed in has to be one.
             auto& s = static_cast<Construction&>(c);
             // Level data supplies just the amount; the second parameter, the spawn point, is
             // filled in here, which is why a plain AddOperation does not fit.
             s.AddMoneyToConstruction(ArgInt(args, 0), s.object().position());
         }});
    AddOperation(site, "CheckSaves", &Construction::CheckSaves);
    AddOperation(site, "CheckOnUnlock", &Construction::CheckOnUnlock);
    AddOperation(site, "CheckOnFinishConstruction", &Construction::CheckOnFinishConstruction);
    AddOperation(site, "UpdatePriceTxt", &Construction::UpdatePriceTxt);
    AddOperation(site, "ScaleUpUiBox", &Construction::ScaleUpUiBox);
    AddOperation(site, "ScaleDownUiBox", &Construction::ScaleDownUiBox);

    auto& exchange = RegisterComponentType<ExchangeBuilding>();
    AddOperation(exchange, "StartExchanging", &ExchangeBuilding::StartExchanging);
    AddOperation(exchange, "StopExchanging", &ExchangeBuilding::StopExchanging);
    AddOperation(exchange, "StartMoneyPickUp", &ExchangeBuilding::StartMoneyPickUp);
    AddOperation(exchange, "SetActivePriceBox", &ExchangeBuilding::SetActivePriceBox);

    auto& upgrades = RegisterComponentType<UpgradeBuilding>();
    AddOperation(upgrades, "ShowUpgradePanel", &UpgradeBuilding::ShowUpgradePanel);
    AddOperation(upgrades, "HideUpgradePanel", &UpgradeBuilding::HideUpgradePanel);
}

}  // namespace

// The helpers sit in an unnamed namespace, so other code can reach them only through this
// function.
void RegisterSitesComponents() {
    RegisterTriggerPads();
    RegisterEconomyBuildings();
}

}  // namespace tt
