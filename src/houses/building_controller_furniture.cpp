// The furniture places of a plot: the ItemReceivers filled with boxes from
// the cart.
#include <algorithm>

#include "carrying/item_receiver.h"
#include "houses/building_controller.h"
#include "platform/scene/scene_object.h"

namespace tt {

// A handle whose place no longer exists counts as filled, so a destroyed place cannot hold the
// furniture stage back.
bool BuildingController::IsBuildableFurnitures(
    const std::vector<Handle<ItemReceiver>>& tiles) const {
    return std::all_of(tiles.begin(), tiles.end(), [](const Handle<ItemReceiver>& p) {
        const ItemReceiver* place = p.get();
        return !place || place->isBuilt;
    });
}

void BuildingController::ReflectFurnitureTiles(FieldVisitor& v) {
    Field(v, "furnitureTiles", furnitureTiles);
}

// Entries are added without a check for duplicates: a second call with the same parent lists its
// places twice. A child without an ItemReceiver is reported and skipped, so it never keeps the
// stage open.
void BuildingController::AppendFurniturePlaces(SceneObject& parent) {
    furnitureTiles.reserve(furnitureTiles.size() + parent.childCount());
    for (const auto& child : parent.children()) {
        ItemReceiver* place = child->GetComponent<ItemReceiver>();
        if (!place) {
            ReportDataError(*child, "a furniture design's child has no ItemReceiver");
            continue;
        }
        furnitureTiles.push_back(place);
    }
}

void BuildingController::OnFurniturePlaceFilled(ItemReceiver& place) {
    const Handle<ItemReceiver> h(&place);
    // Removes each entry equal to this place, duplicates included; a place not on the list changes
    // nothing.
    furnitureTiles.erase(std::remove(furnitureTiles.begin(), furnitureTiles.end(), h),
                         furnitureTiles.end());
    UpdatePriceText();
}

}  // namespace tt
