/*
 * Finds the owner by dynamic_cast over the object's components, since FurniturePlaceOwner is not
 * itself a component type.
 */
#include "carrying/furniture_place_owner.h"

#include "platform/scene/scene_object.h"

namespace tt {

FurniturePlaceOwner* FindFurniturePlaceOwner(SceneObject& houseObject) {
    for (auto& c : houseObject.components())
        if (auto* owner = dynamic_cast<FurniturePlaceOwner*>(c.get())) return owner;
    return nullptr;
}

}  // namespace tt
