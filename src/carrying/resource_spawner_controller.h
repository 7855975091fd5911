// A production building that keeps a small stock of items ready for pick-up:
// once a character has been chosen it makes a new item every spawnDelay game
// seconds while the stock is below its limit, pulses the building at each new
// item and shows "Working" on its animations while the stock is not full.
#pragma once

#include <vector>

#include "platform/animation/animator.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Stacker;

class ResourceSpawnerController : public ComponentOf<ResourceSpawnerController> {
public:
    TT_COMPONENT(ResourceSpawnerController);

    Handle<Stacker> stacker;                          // where items wait; placed at once, no jump
    int resourceSpawned = 0;                          // items made and not yet taken
    int maxResourceToSpawn = 3;                       // stock limit
    Handle<SceneObject> resourceToSpawn;              // the item template
    float spawnDelay = 1;                             // game seconds after each item
    Handle<Animator> buildingAnimator;                // bool "Working"
    Handle<Animator> planksAnimator;                  // optional second animation, bool "Working"
    Handle<SceneObject> resourceBuilding;             // pulses at each new item
    Vec3 defResourceBuildingScale = Vec3::One();      // resourceBuilding's scale, recorded at start
    std::vector<Handle<Animator>> buildingAnimators;  // switched on when production starts

    void Start() override;
    void Reflect(FieldVisitor& v) override;

private:
    Routine ProductionRoutine();
    void SetWorking(bool working);
    bool characterChosen() const;
    void SpawnOne();

    RoutineHandle production_;
};

}  // namespace tt
