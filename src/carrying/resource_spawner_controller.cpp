/*
 * Runs one endless routine per building that tops a stacker up to maxResourceToSpawn. Start
 * launches it; each round waits for a chosen character, sets the animations, waits for room and
 * makes one item. resourceSpawned is the shared count: here it only goes up, so whoever takes an
 * item must lower it, or production stays halted at the limit.
 */
#include "carrying/resource_spawner_controller.h"

#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_chooser.h"

namespace tt {

void ResourceSpawnerController::Reflect(FieldVisitor& v) {
    Field(v, "stacker", stacker);
    Field(v, "resourceSpawned", resourceSpawned);
    Field(v, "maxResourceToSpawn", maxResourceToSpawn);
    Field(v, "resourceToSpawn", resourceToSpawn);
    Field(v, "spawnDelay", spawnDelay);
    Field(v, "buildingAnimator", buildingAnimator);
    Field(v, "planksAnimator", planksAnimator);
    Field(v, "resourceBuilding", resourceBuilding);
    Field(v, "defResourceBuildingScale", defResourceBuildingScale);
    Field(v, "buildingAnimators", buildingAnimators);
}

void ResourceSpawnerController::Start() {
    // Recorded before the first pulse, so that every pulse is given the resting scale.
    if (SceneObject* building = resourceBuilding.get())
        defResourceBuildingScale = building->localScale();
    if (!resourceToSpawn || !stacker) {
        log::Warning("ResourceSpawnerController on " + object().path() + " has no " +
                     (resourceToSpawn ? "stacker" : "resourceToSpawn") + "; it makes nothing.");
        return;
    }
    production_ = StartRoutine(ProductionRoutine());
}

bool ResourceSpawnerController::characterChosen() const {
    // A level without the character choice has nothing to wait for.
    PlayerChooser* chooser = PlayerChooser::instance.get();
    return !chooser || chooser->characterChosen;
}

void ResourceSpawnerController::SetWorking(bool working) {
    if (Animator* a = buildingAnimator.get()) a->SetBool("Working", working);
    if (Animator* a = planksAnimator.get()) a->SetBool("Working", working);
}

void ResourceSpawnerController::SpawnOne() {
    if (SceneObject* building = resourceBuilding.get())
        GameController::CircScaleTween(*building, defResourceBuildingScale, 1.01f, Ease::InCirc);
    SceneObject* original = resourceToSpawn.get();
    Stacker* stack = stacker.get();
    // Both handles are looked up again for each item; if one has emptied since Start, nothing is
    // counted and the routine tries again after spawnDelay.
    if (!original || !stack) return;
    resourceSpawned += 1;
    SceneObject* item = scene().Instantiate(*original, &object());
    if (!item) return;
    if (auto* resource = item->GetComponent<Resource>()) resource->resourceSpawner = this;
    stack->ReceiveItem(item, false);
}

Routine ResourceSpawnerController::ProductionRoutine() {
    while (true) {
        co_await WaitUntil([this] { return characterChosen(); });
        for (auto& a : buildingAnimators)
            if (Animator* animator = a.get()) animator->SetEnabled(true);
        // With a limit of 3, stocks of 0 to 2 show Working; at 3 it goes off and the wait below
        // holds until the count drops.
        SetWorking(resourceSpawned < maxResourceToSpawn);
        co_await WaitUntil([this] { return resourceSpawned < maxResourceToSpawn; });
        SpawnOne();
        // The delay follows the item, so the first one appears as soon as a character is chosen.
        co_await WaitSeconds(spawnDelay);
    }
}

}  // namespace tt
