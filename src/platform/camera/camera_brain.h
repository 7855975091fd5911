// CameraBrain: sits on the main camera object. The camera rig writes its output
// pose to this object's transform every frame, and takes from here how to blend
// when the live virtual camera changes.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class VirtualCamera;

enum class CameraBlendCurve { Cut, EaseInOut, Linear };

struct CameraBlend {
    CameraBlendCurve curve = CameraBlendCurve::EaseInOut;
    float time = 2;  // seconds; 0 or less cuts
    void Reflect(FieldVisitor& v);
};

// A blend for one pair of cameras, named by their objects; "Any" (or empty)
// matches every camera.
struct CameraBlendOverride {
    std::string from = "Any";
    std::string to = "Any";
    CameraBlendCurve curve = CameraBlendCurve::EaseInOut;
    float time = 2;
    void Reflect(FieldVisitor& v);
};

class CameraBrain : public ComponentOf<CameraBrain> {
public:
    TT_COMPONENT(CameraBrain);

    CameraBlend defaultBlend;
    std::vector<CameraBlendOverride> customBlends;
    bool ignoreTimeScale = false;  // blend in real time instead of game time

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The blend from `from` (null: a camera that is gone) to `to`: an exact pair
    // first, then any camera to `to`, then `from` to any camera, then any to any,
    // then the default.
    CameraBlend BlendBetween(const VirtualCamera* from, const VirtualCamera* to) const;
};

// The blend curve's weight at progress t in 0..1.
float BlendWeight(CameraBlendCurve curve, float t);

}  // namespace tt
