/*
 * Re-evaluates the marker every late update from the positions of its own object and the target.
 * The marker's active flag is the only state carried between frames, so the limits and the target
 * may change at any time.
 */
#include "camera/indicator.h"

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void Indicator::LateUpdate() {
    if (!indicatorObj) return;
    SceneObject& marker = *indicatorObj;
    if (!target) {
        if (marker.activeSelf()) marker.SetActive(false);
        return;
    }
    const Vec3 from = object().position();
    const Vec3 to = target->position();
    // The far limit counts height, the near one does not: a target 2 across and 10 up is hidden by
    // a distanceToHide of 3.
    const bool farLimitPasses = !(haveMaxDistance && Distance(from, to) > maxDistanceToHide);
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float flat = std::sqrt(dx * dx + dz * dz);
    if (flat > distanceToHide && farLimitPasses) {
        // Punches only on the change from hidden to shown.
        if (!marker.activeSelf()) {
            marker.SetActive(true);
            engine().tweens().PunchScale(marker, {0.2f, 0.2f, 0.2f}, 0.5f, 10, 1);
        }
        marker.LookAt(to);
    } else if (marker.activeSelf()) {
        marker.SetActive(false);
    }
}

void Indicator::Reflect(FieldVisitor& v) {
    Field(v, "indicatorObj", indicatorObj);
    Field(v, "distanceToHide", distanceToHide);
    Field(v, "haveMaxDistance", haveMaxDistance);
    Field(v, "maxDistanceToHide", maxDistanceToHide);
    Field(v, "target", target);
}

}  // namespace tt
