// One item the character can pick up and carry: a log of wood, a brick, a
// furniture box. It pops into view when made, goes to a stack when touched
// (at once, or after its cooldown has filled), and on landing counts itself
// in the ledger and on the HUD.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Cooldown;
class ResourceSpawnerController;
class Stacker;
class FurnitureSpawnerController;  // the furniture workshop (src/houses)

class Resource : public ComponentOf<Resource> {
public:
    TT_COMPONENT(Resource);

    Handle<SceneObject> trail;        // trail effect shown while the item flies
    bool destroyColliders = false;    // remove the item's volumes once it has landed
    bool pickedUp = false;            // on its way to a stack; ignores further pick-ups
    bool isHudResource = false;       // landing adds resourceCount to the HUD counter
    int resourceCount = 1;            // how much of its resource the item is worth
    int resourceIndex = 0;            // ledger kind: 0 wood, 1 furniture boxes, 2 bricks
    Handle<SceneObject> firstParent;  // parent when made (the spawner's stack); set at start
    Vec3 defScale = Vec3::One();      // local scale when made; set at start
    Handle<ResourceSpawnerController> resourceSpawner;  // the spawner that made it, if any
    // The workshop that made it, if any; set by the workshop at run time, not level data.
    Handle<FurnitureSpawnerController> furnitureSpawner;
    bool isResource = true;        // counts in the ledger's carried resourceCount
    bool isTaken = false;          // claimed by a tile under construction
    bool haveCooldown = false;     // the character must stay until the cooldown fills
    Handle<Cooldown> cooldown;     // the fill timer; its object is inactive until needed
    Handle<Stacker> savedStacker;  // where the item goes when its cooldown ends

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    // The character touched the item and has room for it. Null is ignored.
    void OnEnter_Resource(Stacker* stacker);
    // The character left a wood item: a running fill is cancelled, and with a
    // full back the cooldown starts afresh next time.
    void OnExit_Resource();
    // Sends the item to `stacker` (once: a picked-up item ignores further
    // calls). Without a stacker nothing happens and the item stays free.
    void GotToStacker(Stacker* stacker);
    // Bound to the cooldown's OnEndFilling list: GotToStacker(savedStacker).
    void ActionOnCooldownFinish();

private:
    Routine LandingRoutine();
};

}  // namespace tt
