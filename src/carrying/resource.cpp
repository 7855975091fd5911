#include "carrying/resource.h"

#include <vector>

#include "carrying/cooldown.h"
#include "carrying/resource_spawner_controller.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void Resource::Reflect(FieldVisitor& v) {
    Field(v, "trail", trail);
    Field(v, "destroyColliders", destroyColliders);
    Field(v, "pickedUp", pickedUp);
    Field(v, "isHudResource", isHudResource);
    Field(v, "resourceCount", resourceCount);
    Field(v, "resourceIndex", resourceIndex);
    Field(v, "firstParent", firstParent);
    Field(v, "defScale", defScale);
    Field(v, "resourceSpawner", resourceSpawner);
    Field(v, "isResource", isResource);
    Field(v, "isTaken", isTaken);
    Field(v, "haveCooldown", haveCooldown);
    Field(v, "cooldown", cooldown);
    Field(v, "savedStacker", savedStacker);
}

void Resource::Start() {
    // Touched in the frame it was made, before this start: GotToStacker has
    // recorded where it came from, and a flying item does not pop.
    if (pickedUp) return;
    SceneObject& self = object();
    defScale = self.localScale();
    firstParent = self.parent();
    // Pop into view: out with InCirc, back linearly.
    Handle<SceneObject> item = &self;
    const Vec3 scale = defScale;
    engine()
        .tweens()
        .Scale(self, scale * 1.5f, 0.1f)
        .SetEase(Ease::InCirc)
        .OnComplete([item, scale] {
            SceneObject* o = item.get();
            Engine* e = Engine::Current();
            if (o && e) e->tweens().Scale(*o, scale, 0.1f).SetEase(Ease::Linear);
        });
}

void Resource::OnEnter_Resource(Stacker* stacker) {
    if (!stacker) return;
    if (!haveCooldown) {
        GotToStacker(stacker);
        return;
    }
    savedStacker = stacker;
    if (Cooldown* c = cooldown.get()) c->object().SetActive(true);
}

void Resource::OnExit_Resource() {
    if (!haveCooldown) return;
    savedStacker.reset();
    Cooldown* c = cooldown.get();
    if (!c) return;
    c->FinishFilling();
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    const ResourcesManager& ledger = gm->resourcesManager;
    // The cooldown's end actions may have removed this item; look again.
    if (ledger.resourceCount == ledger.resourceCapacity)
        if (Cooldown* again = cooldown.get()) again->ResetCooldown();
}

void Resource::ActionOnCooldownFinish() {
    GotToStacker(savedStacker.get());
}

void Resource::GotToStacker(Stacker* stacker) {
    if (pickedUp) return;
    // Leaving an item whose cooldown never ran ends here with no stack to go
    // to; marking it picked up would lose it for good.
    if (!stacker) return;
    if (!started()) {
        defScale = object().localScale();
        firstParent = object().parent();
    }
    pickedUp = true;
    StartRoutine(LandingRoutine());
    stacker->ReceiveItem(&object(), true);
    if (!isResource) return;
    if (GameManager* gm = GameManager::instance.get()) gm->resourcesManager.resourceCount += 1;
    SceneObject* parent = object().parent();
    if (parent != firstParent.get())
        if (ResourceSpawnerController* spawner = resourceSpawner.get())
            spawner->resourceSpawned -= 1;
}

Routine Resource::LandingRoutine() {
    Handle<SceneObject> item = &object();
    co_await WaitWhile([item] {
        SceneObject* o = item.get();
        Engine* e = Engine::Current();
        return o && e && e->tweens().IsTweening(*o);
    });
    if (isHudResource)
        if (GameManager* gm = GameManager::instance.get())
            gm->resourcesManager.UpdateResourceCount(resourceCount, resourceIndex);
    if (destroyColliders) {
        // Reused: items land all through play, and destroying calls no game code back.
        static thread_local std::vector<Volume*> volumes;
        volumes.clear();
        object().GetComponentsInChildren<Volume>(volumes, true);
        for (Volume* v : volumes) scene().Destroy(v);
    }
    co_await EndOfFrame();
}

}  // namespace tt
