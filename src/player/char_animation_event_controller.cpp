#include "player/char_animation_event_controller.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

void CharAnimationEventController::PlayParticle(int index) {
    if (!player) return;
    const Handle<SceneObject>* foot = nullptr;
    const Handle<SceneObject>* puff = nullptr;
    if (index == 1) {
        foot = &leftLeg;
        puff = &leftLegParticle;
    } else if (index == 2) {
        foot = &rightLeg;
        puff = &rightLegParticle;
    } else {
        return;
    }
    if (!*foot || !*puff) return;
    Scene& s = scene();
    // Made at the foot, then left where the step was. The scene ends it, not
    // a routine of ours, so it goes away even when the character is hidden
    // meanwhile (getting into the car).
    SceneObject* copy = s.Instantiate(**puff, foot->get());
    copy->SetParent(nullptr, true);
    copy->SetActive(true);
    s.Destroy(copy, kPuffSeconds);
}

void CharAnimationEventController::Reflect(FieldVisitor& v) {
    Field(v, "leftLegParticle", leftLegParticle);
    Field(v, "rightLegParticle", rightLegParticle);
    Field(v, "leftLeg", leftLeg);
    Field(v, "rightLeg", rightLeg);
    Field(v, "player", player);
}

}  // namespace tt
