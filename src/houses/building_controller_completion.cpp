// The finished house: its look, the surroundings switched, the rent area, the
// reports and the block's next storey.
#include "houses/building_controller.h"

namespace tt {

// Not in the game yet: a finished house keeps the look it has.
Routine BuildingController::HouseFinishedChecker() {
    co_return;
}

}  // namespace tt
