/*
 * Hands each touch on to the tile's own Interact; a tagged volume without a Tile is ignored.
 */
#include "houses/building_checker.h"

#include "houses/tile.h"
#include "platform/physics/volume.h"
#include "platform/scene/scene_object.h"

namespace tt {

void BuildingChecker::OnTriggerEnter(Volume& other) {
    if (!other.CompareTag("Tile")) return;
    if (Tile* tile = other.object().GetComponent<Tile>()) tile->Interact();
}

}  // namespace tt
