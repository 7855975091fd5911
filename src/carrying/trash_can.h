// A bin by the market: while the player stands at it, it throws the back
// stack's items in one after another, bottom first, and destroys them. Level
// data binds ReceiveItem to entering its pad and StopTrashing to leaving it.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class ParticleEffect;

class TrashCan : public ComponentOf<TrashCan> {
public:
    TT_COMPONENT(TrashCan);

    Handle<SceneObject> receivePoint;        // where thrown items land (the opening)
    Vec3 defCanScale = Vec3::One();          // local scale, recorded at start
    float receiveTime = 0.4f;                // seconds of one item's flight
    float delayTime = 0.15f;                 // game seconds between two items
    Handle<Animator> trashAnimator;          // the lid: triggers "Open" and "Close"
    Handle<ParticleEffect> garbageParticle;  // played when an item lands
    bool canTrash = false;                   // accepting items

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    // Opens the lid and throws the back stack in, one item per delayTime.
    // Every call starts its own routine; a second one throws alongside.
    void ReceiveItem();
    void StopTrashing();  // canTrash false, "Close"; an item in flight still lands

private:
    Routine TrashRoutine();
    void Arrive(SceneObject* item, int resourceIndex, bool countsAsCarried);
};

}  // namespace tt
