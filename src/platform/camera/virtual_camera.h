// VirtualCamera: one view the camera rig can show. Its pose is its object's
// world pose (or, when `follow` / `lookAt` are set, where they put it); the
// rig shows the active one with the highest priority. Its noise stage adds a
// shake scaled by amplitudeGain, which the game drives; 0 means still.
#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/camera/camera_noise.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

struct CameraPose {
    Vec3 position;
    Quat rotation;
};

// The shake of one camera: the profile's wobble times the gains.
struct CameraNoiseStage {
    Handle<CameraNoiseProfile> profile;  // none: the camera never shakes
    float amplitudeGain = 0;             // the game sets it for shakes
    float frequencyGain = 1;
    int seed = 0;  // cameras with different seeds shake differently
    void Reflect(FieldVisitor& v);
};

class VirtualCamera : public ComponentOf<VirtualCamera> {
public:
    TT_COMPONENT(VirtualCamera);

    int priority = 0;            // the highest active one is live
    Handle<SceneObject> follow;  // optional: position is follow's position + followOffset
    Vec3 followOffset;           // world units
    Handle<SceneObject> lookAt;  // optional: the camera turns to face it
    CameraNoiseStage noise;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    CameraPose rawPose() const;        // without noise
    CameraPose pose() const;           // with the noise of the current moment
    Vec3 noisePositionOffset() const;  // in the camera's frame
    Vec3 noiseRotationOffset() const;  // degrees
    void AdvanceNoise(float dt);       // game seconds; the rig calls it each frame

    void SetPriority(int value) { priority = value; }
    void SetAmplitudeGain(float gain) { noise.amplitudeGain = gain; }

private:
    double phase_[6] = {};  // noise time per axis: position x, y, z, rotation x, y, z
};

}  // namespace tt
