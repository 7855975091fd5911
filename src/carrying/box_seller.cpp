/*
 * Sells the cart's boxes by throwing them to the stall one at a time. SellRoutine throws the
 * bottom box and waits delayTime, while each box's landing calls Arrive, which pays and updates
 * the ledger. The loop does not wait for landings, so several boxes can be in flight together.
 * StopSelling only clears canSell, which the loop reads before its next throw.
 */
#include "carrying/box_seller.h"

#include <algorithm>

#include "carrying/item_throw.h"
#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"

namespace tt {
namespace {

constexpr float kJumpPower = 4;
constexpr int kBoxIndex = 1;  // furniture boxes in the ledger

SceneObject* CartBottom() {
    PlayerController* player = PlayerController::instance.get();
    Stacker* cart = player ? player->furnitureStacker.get() : nullptr;
    SceneObject* boxes = cart ? cart->collector.get() : nullptr;
    return boxes && boxes->childCount() > 0 ? boxes->child(0) : nullptr;
}

}  // namespace

void BoxSeller::Reflect(FieldVisitor& v) {
    Field(v, "receivePoint", receivePoint);
    Field(v, "boxPrice", boxPrice);
    Field(v, "receiveTime", receiveTime);
    Field(v, "delayTime", delayTime);
    Field(v, "defCanScale", defCanScale);
    Field(v, "canSell", canSell);
}

void BoxSeller::Start() {
    defCanScale = object().localScale();
}

void BoxSeller::ReceiveItem() {
    StartRoutine(SellRoutine());
}

void BoxSeller::StopSelling() {
    canSell = false;
}

Routine BoxSeller::SellRoutine() {
    canSell = true;
    while (canSell) {
        SceneObject* box = CartBottom();
        if (!box) co_return;
        const Resource* resource = box->GetComponent<Resource>();
        // Read before the throw, because the box may no longer exist when Arrive needs the answer.
        const bool carried = resource && resource->isResource;
        const Vec3 to = receivePoint ? receivePoint->position() : object().position();
        Handle<BoxSeller> self = this;
        Handle<SceneObject> thrown = box;
        ThrowItem(*box, to, kJumpPower, receiveTime).OnComplete([self, thrown, carried] {
            if (BoxSeller* seller = self.get()) seller->Arrive(thrown.get(), carried);
        });
        // With the defaults, throws start at 0, 0.15 and 0.3 seconds, all before the first box
        // lands at 0.4.
        co_await WaitSeconds(delayTime);
    }
}

void BoxSeller::Arrive(SceneObject* box, bool countsAsCarried) {
    if (GameManager* gm = GameManager::instance.get()) {
        ResourcesManager& ledger = gm->resourcesManager;
        ledger.UpdateMoneyCount(boxPrice);
        ledger.UpdateResourceCount(-1, kBoxIndex);
        // Clamped so that the carried count cannot drop below zero.
        if (countsAsCarried) ledger.resourceCount = std::max(0, ledger.resourceCount - 1);
    }
    GameController::CircScaleTween(object(), defCanScale, 1.3f, Ease::InCirc);
    if (!box) return;
    // Stops tweens still bound to the box before its delayed destruction.
    engine().tweens().Kill(*box);
    scene().Destroy(box, 0.1f);
}

}  // namespace tt
