/*
 * Empties the player's back stack into the bin through a routine that throws the bottom item,
 * waits delayTime and looks again. Each throw ends in Arrive, which does the ledger counts, the
 * effects and the destruction, so an item is counted out when it lands, not when it leaves.
 * StopTrashing only clears canTrash, which the routine reads after its current wait.
 */
#include "carrying/trash_can.h"

#include <algorithm>

#include "carrying/item_throw.h"
#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/devices/particles.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"

namespace tt {
namespace {

constexpr float kJumpPower = 4;

SceneObject* BackBottom() {
    PlayerController* player = PlayerController::instance.get();
    Stacker* back = player ? player->stacker.get() : nullptr;
    SceneObject* items = back ? back->collector.get() : nullptr;
    return items && items->childCount() > 0 ? items->child(0) : nullptr;
}

}  // namespace

void TrashCan::Reflect(FieldVisitor& v) {
    Field(v, "receivePoint", receivePoint);
    Field(v, "defCanScale", defCanScale);
    Field(v, "receiveTime", receiveTime);
    Field(v, "delayTime", delayTime);
    Field(v, "trashAnimator", trashAnimator);
    Field(v, "garbageParticle", garbageParticle);
    Field(v, "canTrash", canTrash);
}

void TrashCan::Start() {
    // Read before the opening tween changes the scale; later pulses start from this value.
    defCanScale = object().localScale();
    GameController::CircScaleTween(object(), defCanScale, 1.3f, Ease::InCirc);
}

void TrashCan::ReceiveItem() {
    StartRoutine(TrashRoutine());
}

void TrashCan::StopTrashing() {
    canTrash = false;
    if (Animator* lid = trashAnimator.get()) lid->SetTrigger("Close");
}

Routine TrashCan::TrashRoutine() {
    if (Animator* lid = trashAnimator.get()) lid->SetTrigger("Open");
    canTrash = true;
    while (canTrash) {
        SceneObject* item = BackBottom();
        // An empty back ends the routine, so items picked up afterwards need a new ReceiveItem
        // call. The lid gets no "Close" here.
        if (!item) co_return;
        const Resource* resource = item->GetComponent<Resource>();
        // Read at the throw, since the item may be gone by the time it lands; -1 marks an item
        // without a Resource.
        const int index = resource ? resource->resourceIndex : -1;
        const bool carried = resource && resource->isResource;
        const Vec3 to = receivePoint ? receivePoint->position() : object().position();
        Handle<TrashCan> self = this;
        Handle<SceneObject> thrown = item;
        ThrowItem(*item, to, kJumpPower, receiveTime).OnComplete([self, thrown, index, carried] {
            if (TrashCan* can = self.get()) can->Arrive(thrown.get(), index, carried);
        });
        // By default a flight takes 0.4 and the gap is 0.15, so throws at 0, 0.15 and 0.3 are all
        // in the air together.
        co_await WaitSeconds(delayTime);
    }
}

void TrashCan::Arrive(SceneObject* item, int resourceIndex, bool countsAsCarried) {
    if (GameManager* gm = GameManager::instance.get()) {
        gm->hapticManager.PlayHaptic("Building");
        gm->audioManager.PlayIfListed("drop");
        ResourcesManager& ledger = gm->resourcesManager;
        ledger.UpdateResourceCount(-1, resourceIndex);
        if (countsAsCarried) ledger.resourceCount = std::max(0, ledger.resourceCount - 1);
    }
    if (ParticleEffect* particle = garbageParticle.get()) particle->Play();
    GameController::CircScaleTween(object(), defCanScale, 1.1f, Ease::InCirc);
    // The counts and effects above happen even if the item vanished in flight.
    if (!item) return;
    // The item stays for another 0.1 seconds, so its tweens are stopped first.
    engine().tweens().Kill(*item);
    scene().Destroy(item, 0.1f);
}

}  // namespace tt
