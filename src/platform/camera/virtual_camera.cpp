/*
 * Works out where a camera stands and looks, with shake laid on top. rawPose places the camera
 * from its object and optional targets, the two offset methods sample the noise at the current
 * phases, and pose combines them. The phases move only in AdvanceNoise, so asking for the pose
 * twice between steps gives the same shake.
 */
#include "platform/camera/virtual_camera.h"

#include "platform/camera/camera_rig.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

void CameraNoiseStage::Reflect(FieldVisitor& v) {
    Field(v, "profile", profile);
    Field(v, "amplitudeGain", amplitudeGain);
    Field(v, "frequencyGain", frequencyGain);
    Field(v, "seed", seed);
}

void VirtualCamera::Reflect(FieldVisitor& v) {
    Field(v, "priority", priority);
    Field(v, "follow", follow);
    Field(v, "followOffset", followOffset);
    Field(v, "lookAt", lookAt);
    Field(v, "noise", noise);
}

void VirtualCamera::OnEnable() {
    engine().cameraRig().Add(this);
}
void VirtualCamera::OnDisable() {
    engine().cameraRig().Remove(this);
}

CameraPose VirtualCamera::rawPose() const {
    CameraPose p{object().position(), object().rotation()};
    // Follow comes first, because the look direction below is measured from the followed position.
    if (SceneObject* f = follow.get()) p.position = f->position() + followOffset;
    if (SceneObject* l = lookAt.get()) {
        Vec3 towards = l->position() - p.position;
        // A target within about a millionth of a unit gives no usable direction, so the object's
        // own rotation stays.
        if (towards.SquaredLength() > 1e-12f) p.rotation = Quat::LookRotation(towards);
    }
    return p;
}

Vec3 VirtualCamera::noisePositionOffset() const {
    const CameraNoiseProfile* prof = noise.profile.get();
    if (!prof || noise.amplitudeGain == 0) return Vec3::Zero();
    // Six noise streams per seed, one per axis: seed 2 uses 12 to 17, and position takes the first
    // three.
    const uint32_t s = static_cast<uint32_t>(noise.seed) * 6u;
    const Vec3& a = prof->positionAmplitude;
    return Vec3(a.x * SmoothNoise(phase_[0], s), a.y * SmoothNoise(phase_[1], s + 1),
                a.z * SmoothNoise(phase_[2], s + 2)) *
           noise.amplitudeGain;
}

Vec3 VirtualCamera::noiseRotationOffset() const {
    const CameraNoiseProfile* prof = noise.profile.get();
    if (!prof || noise.amplitudeGain == 0) return Vec3::Zero();
    const uint32_t s = static_cast<uint32_t>(noise.seed) * 6u;
    const Vec3& a = prof->rotationAmplitude;
    return Vec3(a.x * SmoothNoise(phase_[3], s + 3), a.y * SmoothNoise(phase_[4], s + 4),
                a.z * SmoothNoise(phase_[5], s + 5)) *
           noise.amplitudeGain;
}

CameraPose VirtualCamera::pose() const {
    CameraPose p = rawPose();
    if (!noise.profile || noise.amplitudeGain == 0) return p;
    // The offset is in camera axes, so it must be turned by the rotation before the next line
    // shakes that too.
    p.position = p.position + p.rotation * noisePositionOffset();
    p.rotation = (p.rotation * Quat::FromEuler(noiseRotationOffset())).Normalized();
    return p;
}

void VirtualCamera::AdvanceNoise(float dt) {
    const CameraNoiseProfile* prof = noise.profile.get();
    if (!prof) return;
    const double step = static_cast<double>(dt) * noise.frequencyGain;
    const Vec3& pf = prof->positionFrequency;
    const Vec3& rf = prof->rotationFrequency;
    const float freq[6] = {pf.x, pf.y, pf.z, rf.x, rf.y, rf.z};
    // Summing steps keeps the shake from jumping when frequencyGain changes.
    for (int i = 0; i < 6; ++i) phase_[i] += step * freq[i];
}

}  // namespace tt
