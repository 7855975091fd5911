/*
 * Each enable lifts and hides all the children at once, then a routine shows them one by one and
 * starts a fall whose end triggers the punch.
 */
#include "houses/building_animations.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void BuildingAnimations::Reflect(FieldVisitor& v) {
    Field(v, "delay", delay);
    Field(v, "interval", interval);
    Field(v, "fallDuration", fallDuration);
    EaseField(v, "fallEase", fallEase);
    Field(v, "offsetY", offsetY);
    Field(v, "punchPower", punchPower);
    Field(v, "punchDuration", punchDuration);
}

void BuildingAnimations::OnEnable() {
    for (const auto& child : object().children()) {
        // The lift adds to the current height, but a fall ends at local 0, so lifts do not add up
        // over finished drops.
        child->SetLocalPosition(child->localPosition() + Vec3{0, offsetY, 0});
        child->SetActive(false);
    }
    StartRoutine(DropRoutine());
}

Routine BuildingAnimations::DropRoutine() {
    co_await WaitSeconds(delay);
    // By index: a child destroyed meanwhile shortens the list.
    for (size_t i = 0; i < object().childCount(); ++i) {
        SceneObject* child = object().child(i);
        if (!child) break;
        child->SetActive(true);
        const Vec3 at = child->localPosition();
        // The child or this component may be gone when the fall ends, so the callback keeps a
        // handle and copied values, not this.
        Handle<SceneObject> landing = child;
        const Vec3 punch{punchPower, punchPower, punchPower};
        const float seconds = punchDuration;
        engine()
            .tweens()
            .LocalMove(*child, {at.x, 0, at.z}, fallDuration)
            .SetEase(fallEase)
            .OnComplete([landing, punch, seconds] {
                SceneObject* o = landing.get();
                Engine* e = Engine::Current();
                if (o && e) e->tweens().PunchScale(*o, punch, seconds, 0, 0);
            });
        // Counts from the start of the fall, not the landing: with the defaults, 0.2 against 0.4
        // seconds, neighbouring falls overlap.
        co_await WaitSeconds(interval);
    }
}

}  // namespace tt
