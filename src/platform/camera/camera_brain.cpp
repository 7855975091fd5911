/*
 * Describes how the view passes from one virtual camera to the next and registers the component
 * that holds these settings with the camera rig while it is enabled. When the live camera changes,
 * the rig asks BlendBetween for a curve and duration, then turns its progress into a weight with
 * BlendWeight.
 */
#include "platform/camera/camera_brain.h"

#include "platform/camera/camera_rig.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {
const std::vector<std::string>& CurveNames() {
    static const std::vector<std::string> names = {"Cut", "EaseInOut", "Linear"};
    return names;
}
bool IsAny(const std::string& name) {
    return name.empty() || name == "Any";
}
}  // namespace

void CameraBlend::Reflect(FieldVisitor& v) {
    EnumField(v, "curve", curve, CurveNames());
    Field(v, "time", time);
}

void CameraBlendOverride::Reflect(FieldVisitor& v) {
    Field(v, "from", from);
    Field(v, "to", to);
    EnumField(v, "curve", curve, CurveNames());
    Field(v, "time", time);
}

void CameraBrain::Reflect(FieldVisitor& v) {
    Field(v, "defaultBlend", defaultBlend);
    Field(v, "customBlends", customBlends);
    Field(v, "ignoreTimeScale", ignoreTimeScale);
}

void CameraBrain::OnEnable() {
    engine().cameraRig().AddBrain(this);
}
void CameraBrain::OnDisable() {
    engine().cameraRig().RemoveBrain(this);
}

CameraBlend CameraBrain::BlendBetween(const VirtualCamera* from, const VirtualCamera* to) const {
    const std::string* fromName = from ? &from->object().name() : nullptr;
    const std::string* toName = to ? &to->object().name() : nullptr;
    // An exact match needs a live camera and a pattern that is not a wildcard, so a null camera
    // can only match through "Any" or an empty name.
    auto matches = [](const std::string& pattern, const std::string* name, bool wantAny) {
        return wantAny ? IsAny(pattern) : (name && !IsAny(pattern) && pattern == *name);
    };
    // (from exact?, to exact?) in order of preference.
    const bool rounds[4][2] = {{true, true}, {false, true}, {true, false}, {false, false}};
    // The rounds form the outer loop, so a more specific override wins wherever it stands in the
    // list; within one round the first listed wins.
    for (const auto& r : rounds)
        for (const CameraBlendOverride& o : customBlends)
            if (matches(o.from, fromName, !r[0]) && matches(o.to, toName, !r[1]))
                return {o.curve, o.time};
    return defaultBlend;
}

float BlendWeight(CameraBlendCurve curve, float t) {
    t = Clamp01(t);
    switch (curve) {
        case CameraBlendCurve::Cut:
            return 1;
        case CameraBlendCurve::Linear:
            return t;
        case CameraBlendCurve::EaseInOut:
            // Starts and ends with zero slope: t = 0.25 gives about 0.156, and t = 0.5 gives 0.5.
            return t * t * (3 - 2 * t);
    }
    return 1;
}

}  // namespace tt
