#include "carrying/item_giver.h"

#include <algorithm>
#include <vector>

#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "platform/base/log.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/player_controller.h"

namespace tt {
namespace {

constexpr size_t kMostOnBack = 3;  // more than this on the back: nothing is handed out
constexpr float kPadOffSeconds = 0.1f;

void AddOnce(std::vector<Handle<SceneObject>>& list, SceneObject& item) {
    const Handle<SceneObject> h(&item);
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}

}  // namespace

void ItemGiver::Reflect(FieldVisitor& v) {
    Field(v, "itemTemplate", itemTemplate);
    Field(v, "itemSpawnPoint", itemSpawnPoint);
    Field(v, "jumpPower", jumpPower);
    Field(v, "jumpTime", jumpTime);
    Field(v, "triggerCollider", triggerCollider);
}

void ItemGiver::GiveItem() {
    PlayerController* player = PlayerController::instance.get();
    Stacker* back = player ? player->stacker.get() : nullptr;
    if (!back || !back->collector || back->collector->childCount() > kMostOnBack) return;
    if (!itemTemplate) {
        log::Warning("ItemGiver on " + object().path() +
                     " has no itemTemplate; nothing was given.");
        return;
    }
    const Vec3 from = itemSpawnPoint ? itemSpawnPoint->position() : object().position();
    SceneObject* item = scene().Instantiate(*itemTemplate, from, Quat{});
    // The solid box would push the character; the item's trigger volumes stay
    // off too, or the character would "pick up" its own gift a second time.
    static thread_local std::vector<Volume*> volumes;
    volumes.clear();
    item->GetComponentsInChildren<Volume>(volumes, true);
    for (Volume* volume : volumes) {
        if (volume->isTrigger)
            volume->SetEnabled(false);
        else
            scene().Destroy(volume);
    }
    auto* resource = item->GetComponent<Resource>();
    if (resource)
        if (SceneObject* trail = resource->trail.get()) trail->SetActive(true);

    TweenManager& tweens = engine().tweens();
    tweens.Scale(*item, back->scaleValue, jumpTime);
    const Vec3 to =
        back->followStartPoint ? back->followStartPoint->position() : back->collector->position();
    Handle<SceneObject> given = item;
    Handle<Stacker> stack = back;
    tweens.Jump(*item, to, jumpPower, 1, jumpTime).SetEase(Ease::Linear).OnComplete([given, stack] {
        SceneObject* o = given.get();
        if (!o) return;
        auto* r = o->GetComponent<Resource>();
        if (!r) return;
        if (SceneObject* trail = r->trail.get()) trail->SetActive(false);
        // Counted as carried like a picked-up item (the carried list here, the
        // HUD when it lands), not taken off the ledger.
        if (GameManager* gm = GameManager::instance.get()) {
            ResourcesManager& ledger = gm->resourcesManager;
            if (r->resourceIndex == 0) AddOnce(ledger.woodResources, *o);
            if (r->resourceIndex == 2) AddOnce(ledger.brickResources, *o);
        }
        r->GotToStacker(stack.get());
    });
    StartRoutine(PadResetRoutine());
}

void ItemGiver::SetPadVolumes(bool enabled) {
    SceneObject* pad = triggerCollider.get();
    if (!pad) return;
    for (const auto& c : pad->components())
        if (auto* volume = dynamic_cast<Volume*>(c.get()); volume && volume->isTrigger)
            volume->SetEnabled(enabled);
}

// A character still standing on the pad is reported as entering it again
// when its volume comes back, so the pad can give once more.
Routine ItemGiver::PadResetRoutine() {
    SetPadVolumes(false);
    co_await WaitSeconds(kPadOffSeconds);
    SetPadVolumes(true);
}

}  // namespace tt
