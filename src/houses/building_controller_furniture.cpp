// The furniture places of a plot: the ItemReceivers filled with boxes from
// the cart.
#include "houses/building_controller.h"
#include "platform/scene/scene_object.h"

namespace tt {

// The furniture places come with the item receivers; until then a plot has
// none, and the furniture stage waits.
bool BuildingController::IsBuildableFurnitures(
    const std::vector<Handle<ItemReceiver>>& tiles) const {
    return tiles.empty();
}

void BuildingController::ReflectFurnitureTiles(FieldVisitor& /*v*/) {}

void BuildingController::AppendFurniturePlaces(SceneObject& /*parent*/) {}

}  // namespace tt
