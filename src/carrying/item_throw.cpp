#include "carrying/item_throw.h"

#include <algorithm>
#include <vector>

#include "carrying/wobblinger.h"
#include "core/game_manager.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

constexpr float kTurnSeconds = 0.8f;

void Erase(std::vector<Handle<SceneObject>>& list, const Handle<SceneObject>& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

void ForgetCarriedItem(const SceneObject& item) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    const Handle<SceneObject> handle(const_cast<SceneObject*>(&item));
    Erase(gm->resourcesManager.woodResources, handle);
    Erase(gm->resourcesManager.brickResources, handle);
}

TweenHandle ThrowItem(SceneObject& item, Vec3 to, float power, float duration) {
    Scene& scene = item.scene();
    TweenManager& tweens = scene.engine().tweens();
    tweens.Kill(item);  // still settling into its slot: this flight wins
    item.SetParent(nullptr, true);
    if (auto* wobble = item.GetComponent<Wobblinger>()) {
        wobble->SetEnabled(
            false);  // removal waits for the frame's end; it must not follow meanwhile
        scene.Destroy(wobble);
    }
    // Reused: items are thrown all through play, and disabling calls no game code back.
    static thread_local std::vector<Volume*> volumes;
    volumes.clear();
    item.GetComponentsInChildren<Volume>(volumes, true);
    for (Volume* volume : volumes) volume->SetEnabled(false);
    ForgetCarriedItem(item);
    tweens.Rotate(item, {0, 0, 360}, kTurnSeconds);
    return tweens.Jump(item, to, power, 1, duration).SetEase(Ease::Linear);
}

}  // namespace tt
