/*
 * Keeps lists of handles to the enabled cameras and brains, and once per frame reduces them to a
 * single output pose. Step advances the noise, chooses the live camera, starts or continues a
 * blend, and finally copies the output to the brain's object. The output persists between frames,
 * and each new blend starts from it.
 */
#include "platform/camera/camera_rig.h"

#include <algorithm>

#include "platform/scene/scene_object.h"

namespace tt {

void CameraRig::Add(VirtualCamera* camera) {
    if (!camera) return;
    // Adding a camera again replaces its entry with a newer activation number, so it wins ties and
    // is never listed twice.
    Remove(camera);
    cameras_.push_back({Handle<VirtualCamera>(camera), ++activations_});
}

void CameraRig::Remove(VirtualCamera* camera) {
    Handle<VirtualCamera> h(camera);
    // Entries whose camera no longer exists are dropped in the same pass.
    std::erase_if(cameras_, [&](const Entry& e) { return e.camera == h || !e.camera; });
}

void CameraRig::AddBrain(CameraBrain* brain) {
    if (!brain) return;
    RemoveBrain(brain);
    brains_.emplace_back(brain);
}

void CameraRig::RemoveBrain(CameraBrain* brain) {
    Handle<CameraBrain> h(brain);
    std::erase_if(brains_, [&](const Handle<CameraBrain>& b) { return b == h || !b; });
}

CameraBrain* CameraRig::brain() const {
    for (auto it = brains_.rbegin(); it != brains_.rend(); ++it)
        if (CameraBrain* b = it->get()) return b;
    return nullptr;
}

size_t CameraRig::cameraCount() const {
    return static_cast<size_t>(std::count_if(cameras_.begin(), cameras_.end(),
                                             [](const Entry& e) { return bool(e.camera); }));
}

float CameraRig::blendProgress() const {
    if (!blending_ || blend_.time <= 0) return 1;
    return Clamp01(blendElapsed_ / blend_.time);
}

VirtualCamera* CameraRig::ChooseLive() {
    VirtualCamera* best = nullptr;
    uint64_t bestActivation = 0;
    for (const Entry& e : cameras_) {
        VirtualCamera* c = e.camera.get();
        if (!c) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && e.activation > bestActivation)) {
            best = c;
            bestActivation = e.activation;
        }
    }
    return best;
}

void CameraRig::Step(float dt, float realDt) {
    CameraBrain* b = brain();
    if (!hasOutput_ && b) {
        // Starting from the brain object's own pose means the write at the end of Step leaves it
        // in place until a camera appears.
        output_ = {b->object().position(), b->object().rotation()};
        hasOutput_ = true;
    }
    for (const Entry& e : cameras_)
        if (VirtualCamera* c = e.camera.get()) c->AdvanceNoise(dt);

    VirtualCamera* next = ChooseLive();
    // If the live camera was destroyed, live_ yields null while hadLive_ is still true, so the
    // view blends from the last output instead of jumping. After a frame with no camera at all,
    // the next one cuts in.
    if (next != live_.get() || (next && !hadLive_)) {
        VirtualCamera* previous = live_.get();
        blending_ = false;
        if (next && hadLive_ && hasOutput_) {
            blend_ = b ? b->BlendBetween(previous, next) : CameraBlend{CameraBlendCurve::Cut, 0};
            if (blend_.curve != CameraBlendCurve::Cut && blend_.time > 0) {
                blending_ = true;
                // Taking the output and not the previous camera's pose lets a change in the middle
                // of a blend continue smoothly from what is on screen.
                blendFrom_ = output_;
                blendElapsed_ = 0;
            }
        }
        live_ = next;
    }
    hadLive_ = next != nullptr;
    if (!next) {
        blending_ = false;  // nothing to blend to: the output stays where it is
    } else {
        const CameraPose target = next->pose();
        if (blending_) {
            // The frame that starts a blend already counts towards it: a linear blend of 0.5 s
            // with a 0.1 s frame first shows a weight of 0.2.
            blendElapsed_ += (b && b->ignoreTimeScale) ? realDt : dt;
            if (blendElapsed_ >= blend_.time) blending_ = false;
        }
        if (blending_) {
            // The start pose is frozen while the target is read anew each frame, so the blend
            // follows a moving camera.
            const float w = BlendWeight(blend_.curve, blendElapsed_ / blend_.time);
            output_.position = Lerp(blendFrom_.position, target.position, w);
            output_.rotation = Slerp(blendFrom_.rotation, target.rotation, w).Normalized();
        } else {
            output_ = target;
        }
        hasOutput_ = true;
    }
    if (b && hasOutput_) {
        b->object().SetPosition(output_.position);
        b->object().SetRotation(output_.rotation);
    }
}

}  // namespace tt
