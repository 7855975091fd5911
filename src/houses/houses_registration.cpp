/*
 * Makes the house component types known to the registry and binds operation names to the member
 * functions they run. One entry point calls three helpers, for plots, workshop and tenants, and
 * then adds a level check on save keys. Each helper registers a type first and adds operations to
 * the record it gets back; a type whose record is not used gets no operations here.
 */
#include "houses/houses_registration.h"

#include "houses/building_animations.h"
#include "houses/building_checker.h"
#include "houses/building_controller.h"
#include "houses/customer.h"
#include "houses/customer_btn.h"
#include "houses/customer_controller.h"
#include "houses/customer_panel.h"
#include "houses/design_btn.h"
#include "houses/design_panel.h"
#include "houses/furniture_spawner_controller.h"
#include "houses/house_save_keys.h"
#include "houses/korpus_controller.h"
#include "houses/rent_area.h"
#include "houses/tile.h"
#include "level/level_loader.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/type_registration.h"

namespace tt {

namespace {

// House plots, their tiles and the design choice.
void RegisterHousePlots() {
    // The record is held by reference, so operations added through it land in the registry's own
    // entry and not in a copy.
    auto& plot = RegisterComponentType<BuildingController>();
    // From level data the panel is named by its object.
    plot.operations.push_back(
        {"OpenDesignChoosePanel", "(object)", [](Component& c, const std::vector<ActionArg>& args) {
             // An argument that names no object is passed on as a null panel; the call is still
             // made.
             SceneObject* o = ArgObject(args, 0);
             // The cast holds because this operation is stored in the BuildingController record.
             static_cast<BuildingController&>(c).OpenDesignChoosePanel(
                 o ? o->GetComponent<DesignPanel>() : nullptr);
         }});
    // The quoted name is what data uses to reach the method. Renaming the C++ method is free, but
    // changing the string breaks every binding that uses it.
    AddOperation(plot, "UpdatePriceText", &BuildingController::UpdatePriceText);
    AddOperation(plot, "StartMoneyPickUp", &BuildingController::StartMoneyPickUp);

    // Interact is the single way in for a touch; digging and laying are chosen inside it.
    auto& tile = RegisterComponentType<Tile>();
    AddOperation(tile, "Interact", &Tile::Interact);
    RegisterComponentType<BuildingChecker>();
    RegisterComponentType<BuildingAnimations>();

    auto& panel = RegisterComponentType<DesignPanel>();
    AddOperation(panel, "ShowDesignPanel", &DesignPanel::ShowDesignPanel);
    AddOperation(panel, "HideDesignPanel", &DesignPanel::HideDesignPanel);
    AddOperation(panel, "HideDesignPanel_OnEvent", &DesignPanel::HideDesignPanel_OnEvent);

    auto& button = RegisterComponentType<DesignBtn>();
    AddOperation(button, "OnPointerDown", &DesignBtn::OnPointerDown);
    AddOperation(button, "OnPointerUp", &DesignBtn::OnPointerUp);
    AddOperation(button, "OnClickChoose", &DesignBtn::OnClickChoose);
}

// The furniture workshop.
void RegisterWorkshop() {
    // The record belongs to this type alone, so its operation names need to be distinct only
    // within it.
    auto& workshop = RegisterComponentType<FurnitureSpawnerController>();
    AddOperation(workshop, "ReceiveItem", &FurnitureSpawnerController::ReceiveItem);
    AddOperation(workshop, "StopLoop", &FurnitureSpawnerController::StopLoop);
    AddOperation(workshop, "UpdateBoxAmount", &FurnitureSpawnerController::UpdateBoxAmount);
}

// Tenants, the rent board and blocks of storeys.
void RegisterTenantsAndBlocks() {
    RegisterComponentType<Customer>();
    RegisterComponentType<CustomerController>();
    auto& panel = RegisterComponentType<CustomerPanel>();
    // These three names are the same as the ones on DesignPanel. They do not clash, because each
    // set sits in the record of its own type.
    AddOperation(panel, "ShowDesignPanel", &CustomerPanel::ShowDesignPanel);
    AddOperation(panel, "HideDesignPanel", &CustomerPanel::HideDesignPanel);
    AddOperation(panel, "HideDesignPanel_OnEvent", &CustomerPanel::HideDesignPanel_OnEvent);
    auto& button = RegisterComponentType<CustomerBtn>();
    AddOperation(button, "OnPointerDown", &CustomerBtn::OnPointerDown);
    AddOperation(button, "OnPointerUp", &CustomerBtn::OnPointerUp);
    AddOperation(button, "OnClickChoose", &CustomerBtn::OnClickChoose);
    RegisterComponentType<RentArea>();
    auto& block = RegisterComponentType<KorpusController>();
    AddOperation(block, "GoOnTheFloor", &KorpusController::GoOnTheFloor);
    AddOperation(block, "GoDown", &KorpusController::GoDown);
    // The jump calls this and Dasqvishva itself. Bound here, they can also be played on their own,
    // without a jump.
    AddOperation(block, "Asqvishva", &KorpusController::Asqvishva);
    AddOperation(block, "Dasqvishva", &KorpusController::Dasqvishva);
}

}  // namespace

// The helpers share no state, so their order is free. A new house component type has to be added
// to one of them to be registered with the rest.
void RegisterHousesComponents() {
    RegisterHousePlots();
    RegisterWorkshop();
    RegisterTenantsAndBlocks();
    // The whole level's plot and tile keys, once per load: hidden plots come
    // into play much later, and the check is too large for a frame.
    AddLevelCheck(&ReportCollidingHouseKeys);
}

}  // namespace tt
