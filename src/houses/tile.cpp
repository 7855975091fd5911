/*
 * Takes one tile of a house plot from start-up through digging or laying. Start finds the owner
 * and the hologram, records the resting place and restores what was saved; a touch then goes
 * through Interact to Dig or Lay. Laying uses up one carried item from the GameManager's lists,
 * takes the tile off its owner's list and saves it. Tweens play out the result, and their
 * callbacks hold handles because a tile or item can be destroyed before they run. startPos has to
 * be recorded before any of these animations, as they are all measured from it.
 */
#include "houses/tile.h"

#include <algorithm>
#include <vector>

#include "carrying/resource.h"
#include "carrying/wobblinger.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "houses/building_controller.h"
#include "platform/animation/animator.h"
#include "platform/devices/particles.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/character_animations.h"
#include "player/player_controller.h"

namespace tt {
namespace {

const std::vector<std::string> kTileTypes = {"Dirt", "Floor", "Wall"};

constexpr float kWoodFlight = 0.1f;   // seconds of a wood item's jump onto the tile
constexpr float kBrickFlight = 0.5f;  // seconds of a brick's
constexpr float kItemJumpPower = 6;

// Handles are compared, so the pointer is wrapped first. A tile that is not in the list leaves it
// unchanged.
void RemoveTile(std::vector<Handle<Tile>>& tiles, Tile* tile) {
    const Handle<Tile> h(tile);
    tiles.erase(std::remove(tiles.begin(), tiles.end(), h), tiles.end());
}

}  // namespace

void Tile::Reflect(FieldVisitor& v) {
    EnumField(v, "tileType", tileType, kTileTypes);
    Field(v, "requiresResource", requiresResource);
    Field(v, "ownerBuilding", ownerBuilding);
    Field(v, "isBuildable", isBuildable);
    Field(v, "isBuilt", isBuilt);
    Field(v, "meshRender", meshRender);
    Field(v, "startPos", startPos);
    Field(v, "destroyable", destroyable);
    Field(v, "isHologram", isHologram);
    Field(v, "mesh", mesh);
    Field(v, "destroyParticle", destroyParticle);
    Field(v, "siblingIndex", siblingIndex);
    Field(v, "shesabamisiHologram", shesabamisiHologram);
    Field(v, "isDestroyed", isDestroyed);
    Field(v, "wood", wood);
    Field(v, "brick", brick);
    Field(v, "miigo", miigo);
}

// Tile name first, then plot name. Saved progress depends on both names and on their order, so
// changing any of them loses it.
JoinedKey Tile::BuiltKey() const {
    const BuildingController* owner = ownerBuilding.get();
    return JoinedKey({object().name(), owner ? std::string_view(owner->object().name()) : ""});
}

// The reverse order of BuiltKey. The saves pass nothing but the key and the value, so the order is
// what keeps a tile's two flags apart.
JoinedKey Tile::DestroyedKey() const {
    const BuildingController* owner = ownerBuilding.get();
    return JoinedKey({owner ? std::string_view(owner->object().name()) : "", object().name()});
}

// Looks at direct children only and takes the first one that has a visual.
SceneObject* Tile::FindRenderer() const {
    for (const auto& child : object().children())
        if (child->visual()) return child.get();
    return nullptr;
}

BuildingController* Tile::OwnerThreeLevelsUp() const {
    // The first step is taken here and the loop takes two more, which ends at the
    // great-grandparent. A shallower tree ends in null.
    SceneObject* up = object().parent();
    for (int i = 0; i < 2 && up; ++i) up = up->parent();
    return up ? up->GetComponent<BuildingController>() : nullptr;
}

// --- start-up ------------------------------------------------------------------

void Tile::Start() {
    // A dirt tile left without an owner in the level is dug for the plot above
    // it; it needs that plot now too, or a tile dug before would come back.
    if (tileType == TileType::Dirt && !ownerBuilding) ownerBuilding = OwnerThreeLevelsUp();
    BuildingController* owner = ownerBuilding.get();

    // Only a real wall tile that uses wood or brick is paired with a hologram.
    const bool needsResource = requiresResource == "Wood" || requiresResource == "Brick";
    if (!isHologram && tileType == TileType::Wall && needsResource) {
        // Tile and hologram are matched by position: the tile at index 4 gets the fifth child of
        // wall_Hologram. Both groups must therefore be kept in the same order.
        siblingIndex = object().siblingIndex();
        SceneObject* holograms = owner ? owner->wall_Hologram.get() : nullptr;
        shesabamisiHologram =
            holograms ? holograms->child(static_cast<size_t>(siblingIndex)) : nullptr;
        if (!shesabamisiHologram)
            BuildingController::ReportDataError(
                object(), "wall tile " + std::to_string(siblingIndex) +
                              " has no hologram (the owner's wall_Hologram child at its index)");
    }
    meshRender = FindRenderer();
    // The resting place, read before any tween moves the tile. The landing, the item's flight and
    // the building puff all use it.
    startPos = object().position();

    // Holograms and tiles without an owner do not touch the store. For the others the level's own
    // flags go in as defaults.
    if (!isHologram && owner) {
        isBuilt = SaveSystemManager::LoadChecked(SaveKey::TileBuilt, BuiltKey(), isBuilt);
        isDestroyed =
            SaveSystemManager::LoadChecked(SaveKey::DirtTileDestroyed, DestroyedKey(), isDestroyed);
    }
    // Decided before the built state, since a tile that is already dug has nothing left to
    // restore.
    if (isDestroyed) {
        scene().Destroy(&object());
        return;
    }
    if (!isBuilt || !meshRender) return;
    // Taken off the list before the price text is refreshed, so the refresh finds the shorter
    // list. Lay keeps the same order.
    RemoveFromOwnerList();
    if (SceneObject* hologram = shesabamisiHologram.get()) hologram->SetActive(false);
    meshRender->SetActive(true);
    if (owner) owner->UpdatePriceText();
}

// Dirt is in neither list; its progress is counted in the owner's dirtGone.
void Tile::RemoveFromOwnerList() {
    BuildingController* owner = ownerBuilding.get();
    if (!owner) return;
    if (tileType == TileType::Floor) RemoveTile(owner->floorTiles, this);
    if (tileType == TileType::Wall) RemoveTile(owner->wallTiles, this);
}

// --- touched -------------------------------------------------------------------

void Tile::Interact() {
    // Tested ahead of the type. Dig clears the flag, so dirt touched again while it is shrinking
    // falls through to the return below.
    if (destroyable) {
        Dig();
        return;
    }
    if (tileType == TileType::Dirt) return;  // dug, or not diggable
    Lay();
}

void Tile::Dig() {
    GameManager* gm = GameManager::instance.get();
    if (gm) gm->hapticManager.PlayHaptic("Building");
    if (gm) gm->audioManager.PlayIfListed("tile");
    BuildingController* owner = OwnerThreeLevelsUp();
    // Cleared at once because the tile stays in the scene while its animation runs, and a second
    // touch would count it twice.
    destroyable = false;
    if (!owner) {
        // Dug all the same, so the player is not stuck on it; nothing counts or is saved.
        BuildingController::ReportDataError(
            object(),
            "dirt tile has no BuildingController three levels up; digging it counts "
            "for no plot");
    } else {
        // Has to be set before the key is built below, as DestroyedKey takes the plot's name from
        // ownerBuilding.
        ownerBuilding = owner;
        owner->dirtGone += 1;
        isDestroyed = true;
        // The tile's flag and the plot's count are saved together, so after a reload the count
        // agrees with the tiles that are gone.
        SaveSystemManager::SaveField(DestroyedKey(), true);
        SaveSystemManager::SaveField(owner->DirtGoneKey(), static_cast<int32_t>(owner->dirtGone));
    }
    if (ParticleEffect* particle = destroyParticle.get()) particle->Play();

    TweenManager& tweens = engine().tweens();
    Handle<Tile> self(this);
    SceneObject* body = mesh.get();
    // Without a separate mesh there is nothing to throw up, so the tile itself shrinks for 0.1
    // seconds and goes.
    if (!body) {
        tweens.Scale(object(), 0, 0.1f).OnComplete([self] {
            if (Tile* t = self.get()) t->scene().Destroy(&t->object());
        });
        return;
    }
    const Vec3 at = body->position();
    // Rises to 3 above the tile's resting height while shrinking to nothing over the same 0.35
    // seconds. From a resting height of 0.5 the mesh goes to 3.5.
    tweens.Move(*body, {at.x, startPos.y + 3, at.z}, 0.35f).SetEase(Ease::InCirc);
    tweens.Scale(*body, 0, 0.35f).SetEase(Ease::InCirc).OnComplete([self] {
        Tile* t = self.get();
        if (!t) return;
        if (SceneObject* m = t->mesh.get()) t->scene().Destroy(m);
        Handle<Tile> again = t;
        // The mesh is gone by now. The tile shrinks for another 0.1 seconds before it is
        // destroyed, about 0.45 seconds after the touch.
        t->engine().tweens().Scale(t->object(), 0, 0.1f).OnComplete([again] {
            if (Tile* tile = again.get()) tile->scene().Destroy(&tile->object());
        });
    });
}

void Tile::Lay() {
    // isBuilt stays false until an item has been taken, so a touch that fails can be repeated.
    if (isBuilt || !isBuildable) return;
    GameManager* gm = GameManager::instance.get();
    // resourceCount covers wood and brick together, so this only rules out empty hands. TakeLatest
    // finds out whether the right kind is carried.
    if (!gm || gm->resourcesManager.resourceCount <= 0) return;
    gm->hapticManager.PlayHaptic("Building");
    // Index 0 selects the wood list in TakeLatest, any other index the brick list. A tile that
    // needs neither takes no item.
    if (requiresResource == "Wood" && TakeLatest(0, kWoodFlight)) miigo = true;
    if (requiresResource == "Brick" && TakeLatest(2, kBrickFlight)) miigo = true;
    // Past this point the item is spent and the tile is going to be laid.
    if (!miigo) return;
    gm->audioManager.PlayIfListed("tile");

    RemoveFromOwnerList();
    BuildingController* owner = ownerBuilding.get();
    if (owner) owner->UpdatePriceText();
    if (PlayerController* player = PlayerController::instance.get())
        if (CharacterAnimations* anim = player->playerAnimations.get()) anim->GoHammerHit();
    PlayLanding();
    isBuilt = true;
    if (SceneObject* look = meshRender.get()) look->SetActive(true);
    // A tile without an owner is laid for this session only, in line with Start, which loads
    // nothing for it.
    if (owner) SaveSystemManager::SaveField(BuiltKey(), true);
}

// The latest carried item of the resource leaves the back and flies onto the
// tile. It leaves the carried list at once: a second tile touched while it is
// in the air finds it gone and cannot be laid with the same item.
bool Tile::TakeLatest(int resourceIndex, float flightSeconds) {
    // Lay has already checked the instance, so it is used here without a test.
    ResourcesManager& ledger = GameManager::instance->resourcesManager;
    std::vector<Handle<SceneObject>>& carried =
        resourceIndex == 0 ? ledger.woodResources : ledger.brickResources;
    SceneObject* item = nullptr;
    // Works from the end and drops entries that are no longer valid. With A then B carried and B
    // already taken, B is dropped and A is chosen. The chosen item is still the last entry when
    // the loop ends, which the later pop_back relies on.
    while (!carried.empty() && !item) {
        SceneObject* last = carried.back().get();
        Resource* resource = last ? last->GetComponent<Resource>() : nullptr;
        if (!resource || resource->isTaken || last->destroyQueued()) {
            carried.pop_back();  // gone, or claimed elsewhere: not carried any more
            continue;
        }
        item = last;
    }
    if (!item) return false;

    // Done only once an item is certain, so a failed touch leaves the hologram standing. Its
    // tweens are stopped before it is destroyed.
    if (SceneObject* hologram = shesabamisiHologram.get()) {
        engine().tweens().Kill(*hologram);
        scene().Destroy(hologram);
    }
    Resource& resource = *item->GetComponent<Resource>();
    // Marks the item as claimed, so a later pass over a carried list skips it.
    resource.isTaken = true;
    TweenManager& tweens = engine().tweens();
    // Still jumping onto the back: its landing, which would have counted it
    // on the HUD, never comes, so there is nothing to take off the HUD either.
    const bool landed = !tweens.IsTweening(*item);
    if (landed) ledger.UpdateResourceCount(-1, resourceIndex);
    // Lowered whether or not the item had landed, unlike the HUD count, and never below zero.
    ledger.resourceCount = std::max(0, ledger.resourceCount - 1);
    carried.pop_back();
    (resourceIndex == 0 ? wood : brick) = item;

    // Must come after the IsTweening test above, because a killed tween would make an item in the
    // air look landed.
    tweens.Kill(*item);
    // Taken off the back, so the carrier's movement does not drag it along in flight.
    item->SetParent(nullptr, true);
    // An active wobble would go on steering the item against the jump.
    if (auto* wobble = item->GetComponent<Wobblinger>()) wobble->SetEnabled(false);
    // Reused: items fly all through play, and disabling calls no game code back.
    static thread_local std::vector<Volume*> volumes;
    // The buffer outlives the call, so the volumes of the previous item are dropped first.
    volumes.clear();
    item->GetComponentsInChildren<Volume>(volumes, true);
    // Child volumes are switched off too, so no part of the item takes part in contacts while it
    // flies.
    for (Volume* volume : volumes) volume->SetEnabled(false);

    Handle<SceneObject> flying = item;
    // Aims at startPos and not at the tile's current position, since the tile is itself being
    // dropped into place meanwhile.
    tweens.Jump(*item, startPos, kItemJumpPower, 1, flightSeconds)
        .SetEase(Ease::Linear)
        .OnComplete([flying] {
            // Uses nothing of the tile, so the item is cleaned up even if the tile has gone before
            // it arrives.
            SceneObject* o = flying.get();
            Engine* e = Engine::Current();
            if (!o || !e) return;
            e->tweens().Kill(*o);
            o->scene().Destroy(o);
        });
    // True means the item has been claimed and is on its way, not that it has arrived.
    return true;
}

// Drop from above, a dip below its place and back, then the building puff.
void Tile::PlayLanding() {
    TweenManager& tweens = engine().tweens();
    Handle<Tile> self(this);
    // Captures nothing and gets the tile as an argument, so copies of it can go into the nested
    // callbacks without keeping a stale pointer.
    auto moveTo = [](Tile& t, float y, float seconds) {
        return t.engine().tweens().Move(t.object(), {t.startPos.x, y, t.startPos.z}, seconds);
    };
    // Each step starts the next on completion. The tile is scaled to 0 and lifted by 2.5 in no
    // time, grows for 0.25 seconds, drops to 0.2 below its place in 0.4 and rises in 0.1, about
    // 0.75 seconds in all. With a resting height of 1 it passes through 3.5, 0.8 and 1.
    tweens.Scale(object(), 0, 0).OnComplete([self, moveTo] {
        Tile* t = self.get();
        if (!t) return;
        moveTo(*t, t->startPos.y + 2.5f, 0).OnComplete([self, moveTo] {
            Tile* t1 = self.get();
            if (!t1) return;
            t1->engine()
                .tweens()
                .Scale(t1->object(), 1, 0.25f)
                .SetEase(Ease::InCirc)
                .OnComplete([self, moveTo] {
                    Tile* t2 = self.get();
                    if (!t2) return;
                    // Off during the drop and on again at the lowest point, so the volume does not
                    // sweep down through whatever stands there.
                    if (Volume* volume = t2->object().GetComponent<Volume>())
                        volume->SetEnabled(false);
                    moveTo(*t2, t2->startPos.y - 0.2f, 0.4f)
                        .SetEase(Ease::InCirc)
                        .OnComplete([self, moveTo] {
                            Tile* t3 = self.get();
                            if (!t3) return;
                            if (Volume* volume = t3->object().GetComponent<Volume>())
                                volume->SetEnabled(true);
                            moveTo(*t3, t3->startPos.y, 0.1f)
                                .SetEase(Ease::InCirc)
                                .OnComplete([self] {
                                    if (Tile* t4 = self.get()) t4->MakeBuildParticle();
                                });
                            // Runs as soon as the final rise starts; the puff waits for its end.
                            t3->StopHammer();
                        });
                });
        });
    });
}

// Ends the hammering that Lay started. A player, animation component or animator that is missing
// by then is skipped.
void Tile::StopHammer() {
    if (PlayerController* player = PlayerController::instance.get())
        if (CharacterAnimations* anim = player->playerAnimations.get())
            if (Animator* animator = anim->animator.get()) animator->SetBool("GoHammerHit", false);
}

// The effect belongs to the plot, so a tile without an owner lands without a puff. It appears at
// the resting place, wherever the tile is at that moment.
void Tile::MakeBuildParticle() {
    BuildingController* owner = ownerBuilding.get();
    SceneObject* effect = owner ? owner->buildParticle.get() : nullptr;
    if (effect) scene().Instantiate(*effect, startPos, Quat());
}

}  // namespace tt
