/*
 * Runs one routine per controller: wait for a finished, shown and unrented house, count its
 * storey, make the figures, wait for them to arrive, then open what comes next. It talks to each
 * Customer through fields, handing over the spot and the go-ahead and reading arrivedAtPoint back.
 * The spawnedCustomers list it fills is later used by CustomerPanel to show buttons and by
 * CustomerBtn to direct the figures.
 */
#include "houses/customer_controller.h"

#include <limits>
#include <string>

#include "core/save_keys.h"
#include "core/save_system_manager.h"
#include "houses/building_controller.h"
#include "houses/customer.h"
#include "houses/korpus_controller.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

void CustomerController::Reflect(FieldVisitor& v) {
    Field(v, "houseToBuy", houseToBuy);
    Field(v, "customerTemplate", customerTemplate);
    Field(v, "spawnedCustomers", spawnedCustomers);
    Field(v, "customerPanel", customerPanel);
    Field(v, "customerSpawnPoint", customerSpawnPoint);
    Field(v, "customersArrivePoints", customersArrivePoints);
}

// An entry without a Customer component counts as arrived too, so a figure that cannot walk does
// not keep the panel shut.
bool CustomerController::IsAllCustomersArrived(const std::vector<Handle<SceneObject>>& customers) {
    for (const Handle<SceneObject>& figure : customers) {
        const Customer* customer = figure ? figure->GetComponent<Customer>() : nullptr;
        // A figure gone before it arrived (destroyed by something else) waits for nothing.
        if (customer && !customer->arrivedAtPoint) return false;
    }
    return true;
}

void CustomerController::Start() {
    if (!houseToBuy) {
        log::Warning("CustomerController on " + object().path() +
                     ": no houseToBuy; no customers come.");
        return;
    }
    StartRoutine(CustomersRoutine());
}

// The storey is counted once: its "Floor Count" key is written only here, so
// a stored key means the customers already came for it in an earlier run
// (finished, then closed before a customer was chosen).
void CustomerController::CountStoreyInBlock(BuildingController& house) {
    KorpusController* block = house.korpusi.get();
    if (!block) return;
    const JoinedKey key = house.PlotKey("Floor Count");
    // The fallback is a value no real count takes, so getting it back means the key was never
    // stored; 0 would be less clear a sign.
    constexpr int32_t kNeverCounted = std::numeric_limits<int32_t>::min();
    if (SaveSystemManager::LoadChecked(SaveKey::FloorCount, key, kNeverCounted) != kNeverCounted)
        return;
    // The key stores the block's count after this storey: a block at 2 goes to 3, and 3 is saved.
    block->floorCount += 1;
    SaveSystemManager::SaveField(key, static_cast<int32_t>(block->floorCount));
}

Routine CustomerController::CustomersRoutine() {
    co_await WaitUntil([this] {
        const BuildingController* house = houseToBuy.get();
        return house && house->houseBuilt && house->fakeHouse && house->fakeHouse->activeSelf() &&
               !house->chosenCustomerForHouse && house->rentPrice == 0;
    });
    if (!houseToBuy) co_return;
    CountStoreyInBlock(*houseToBuy);

    const Vec3 spawnAt = customerSpawnPoint ? customerSpawnPoint->position() : object().position();
    // One index serves spots and templates: three spots with two templates make two figures and a
    // warning for spot 2, while templates beyond the last spot are not used.
    for (size_t i = 0; i < customersArrivePoints.size(); ++i) {
        const SceneObject* figureTemplate =
            i < customerTemplate.size() ? customerTemplate[i].get() : nullptr;
        if (!figureTemplate) {
            log::Warning("CustomerController on " + object().path() + ": no customerTemplate " +
                         std::to_string(i) + " for waiting spot " + std::to_string(i) +
                         "; that spot stays empty.");
            continue;
        }
        SceneObject* figure = scene().Instantiate(*figureTemplate);
        figure->SetPosition(spawnAt);
        figure->SetRotation(Quat::Identity());
        // The list has no gaps: if template 1 is missing, the figure for spot 2 becomes entry 1.
        // CustomerBtn's customerIndex counts entries here, not spots.
        spawnedCustomers.push_back(figure);
        if (Customer* customer = figure->GetComponent<Customer>()) {
            customer->ownerCustomerController = this;
            customer->destinationPoint = customersArrivePoints[i];
            // Set last, because it releases WalkToSpot, which needs destinationPoint.
            customer->canGoToHouse = true;
        } else {
            log::Warning("CustomerController on " + object().path() + ": customerTemplate " +
                         std::to_string(i) + " has no Customer; it stands where it was made.");
        }
        co_await WaitSeconds(0.5f);
    }
    co_await WaitUntil([this] { return IsAllCustomersArrived(spawnedCustomers); });

    // floorCount already includes this storey if it was counted above: at 3 of 5 the jump point
    // opens, at 5 of 5 it stays as it was.
    if (BuildingController* house = houseToBuy.get())
        if (KorpusController* block = house->korpusi.get())
            if (block->floorCount < block->howManyFloors && block->jumpPoint)
                block->jumpPoint->SetActive(true);
    if (customerPanel) customerPanel->SetActive(true);
}

}  // namespace tt
