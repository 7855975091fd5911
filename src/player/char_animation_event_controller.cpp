#include "player/char_animation_event_controller.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace tt {

namespace {

// Ends a footstep puff after its time. It lives on the puff itself, so the
// puff goes away even when the character is hidden meanwhile (getting into
// the car), which would stop a routine of the character's.
class PuffLifetime : public ComponentOf<PuffLifetime> {
public:
    TT_COMPONENT(PuffLifetime);
    float remaining = CharAnimationEventController::kPuffSeconds;

    void Update() override {
        remaining -= engine().time().deltaTime();
        if (remaining <= 0) scene().Destroy(&object());
    }
};

}  // namespace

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
    // Made at the foot, then left where the step was.
    SceneObject* copy = s.Instantiate(**puff, foot->get());
    copy->SetParent(nullptr, true);
    copy->AddComponent<PuffLifetime>();
    copy->SetActive(true);
}

void CharAnimationEventController::Reflect(FieldVisitor& v) {
    Field(v, "leftLegParticle", leftLegParticle);
    Field(v, "rightLegParticle", rightLegParticle);
    Field(v, "leftLeg", leftLeg);
    Field(v, "rightLeg", rightLeg);
    Field(v, "player", player);
}

}  // namespace tt
