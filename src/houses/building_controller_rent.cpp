// Rent: one money bundle per rent period onto the plot's stack, collected
// from the rent area's pad.
#include "houses/building_controller.h"

namespace tt {

// Not in the game yet: no house is rented.
Routine BuildingController::CustomerRentRoutine() {
    co_return;
}

void BuildingController::SpawnMoney() {}

void BuildingController::StartMoneyPickUp() {}

}  // namespace tt
