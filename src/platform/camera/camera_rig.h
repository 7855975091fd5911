// CameraRig: turns the virtual cameras into the one view the player sees.
// Each frame, after LateUpdate, it picks the live camera (the highest priority
// among the active ones; on a tie the one enabled last), blends from the
// previous output to it when it changes, and writes the result to the
// CameraBrain's object, which is the main camera. Game code reads the output
// here (position, forward, right). With no camera at all the output stays put.
//
//   {"type": "CameraBrain", "fields": {
//     "defaultBlend": {"curve": "EaseInOut", "time": 1},
//     "customBlends": [{"from": "PlayerCam", "to": "CommonCam", "curve": "Linear", "time": 0.5}]}}
//   {"type": "VirtualCamera", "fields": {"priority": 1,
//     "noise": {"profile": "Setups/Shake", "amplitudeGain": 0, "frequencyGain": 1}}}
//   {"type": "CameraNoiseProfile", "fields": {
//     "positionAmplitude": [0.2, 0.2, 0], "positionFrequency": [8, 9, 0],
//     "rotationAmplitude": [1, 1, 0.5], "rotationFrequency": [6, 7, 5]}}
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"

namespace tt {

class CameraRig {
public:
    void Add(VirtualCamera* camera);  // counts as its activation, for ties
    void Remove(VirtualCamera* camera);
    void AddBrain(CameraBrain* brain);  // the one enabled last is used
    void RemoveBrain(CameraBrain* brain);
    void Step(float dt, float realDt);  // game and real seconds of this frame

    // The output: where the main camera is this frame.
    Vec3 position() const { return output_.position; }
    Quat rotation() const { return output_.rotation; }
    Vec3 forward() const { return output_.rotation * Vec3::Forward(); }
    Vec3 right() const { return output_.rotation * Vec3::Right(); }
    Vec3 up() const { return output_.rotation * Vec3::Up(); }
    CameraPose output() const { return output_; }

    VirtualCamera* liveCamera() const { return live_.get(); }  // null: none; do not keep
    CameraBrain* brain() const;                                // null: none; do not keep
    bool isBlending() const { return blending_; }
    float blendProgress() const;  // 0..1 of the blend's time, 1 when not blending
    size_t cameraCount() const;   // active virtual cameras

private:
    struct Entry {
        Handle<VirtualCamera> camera;
        uint64_t activation;
    };
    VirtualCamera* ChooseLive();

    std::vector<Entry> cameras_;
    std::vector<Handle<CameraBrain>> brains_;
    uint64_t activations_ = 0;
    Handle<VirtualCamera> live_;
    bool hadLive_ = false;    // a camera was live last frame (it may be gone now)
    bool hasOutput_ = false;  // the output has been placed at least once
    CameraPose output_;
    bool blending_ = false;
    CameraPose blendFrom_;
    CameraBlend blend_;
    float blendElapsed_ = 0;
};

}  // namespace tt
