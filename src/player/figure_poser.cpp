#include "player/figure_poser.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {

constexpr float kTau = 6.28318530718f;

const std::vector<std::string>& PoseKindNames() {
    static const std::vector<std::string> names{"Idle", "Walk", "Dig", "Hammer", "Jump", "Talk"};
    return names;
}

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// 0 at the bottom of a chop, 1 at its top: a slow lift over most of the clip,
// a quick strike, then a short hold on the ground so the hit reads.
float Chop(float phase) {
    if (phase < 0.6f) return Smooth(phase / 0.6f);
    if (phase < 0.75f) return 1 - (phase - 0.6f) / 0.15f;
    return 0;
}

FigurePose Mix(const FigurePose& a, const FigurePose& b, float t) {
    return {Lerp(a.leftArm, b.leftArm, t),   Lerp(a.rightArm, b.rightArm, t),
            Lerp(a.leftLeg, b.leftLeg, t),   Lerp(a.rightLeg, b.rightLeg, t),
            Lerp(a.bodyLean, b.bodyLean, t), Lerp(a.bodyBob, b.bodyBob, t)};
}

}  // namespace

void FigurePoseRecord::Reflect(FieldVisitor& v) {
    Field(v, "state", state);
    EnumField(v, "pose", pose, PoseKindNames());
}

void FigurePoser::Reflect(FieldVisitor& v) {
    Field(v, "animator", animator);
    Field(v, "leftArm", leftArm);
    Field(v, "rightArm", rightArm);
    Field(v, "leftLeg", leftLeg);
    Field(v, "rightLeg", rightLeg);
    Field(v, "body", body);
    Field(v, "walkArmSwing", walkArmSwing);
    Field(v, "walkLegSwing", walkLegSwing);
    Field(v, "walkBodyBob", walkBodyBob);
    Field(v, "idleBodyBob", idleBodyBob);
    Field(v, "digArmRaise", digArmRaise);
    Field(v, "digArmLow", digArmLow);
    Field(v, "hammerArmRaise", hammerArmRaise);
    Field(v, "hammerArmLow", hammerArmLow);
    Field(v, "workBodyLean", workBodyLean);
    Field(v, "jumpArmRaise", jumpArmRaise);
    Field(v, "jumpLegTuck", jumpLegTuck);
    Field(v, "talkArmRaise", talkArmRaise);
    Field(v, "talkArmLow", talkArmLow);
    Field(v, "poses", poses);
}

void FigurePoser::Start() {
    auto capture = [](const Handle<SceneObject>& limb, Rest& rest) {
        if (SceneObject* o = limb.get()) rest = {o->localRotation(), o->localPosition(), true};
    };
    capture(leftArm, leftArmRest_);
    capture(rightArm, rightArmRest_);
    capture(leftLeg, leftLegRest_);
    capture(rightLeg, rightLegRest_);
    capture(body, bodyRest_);
}

FigurePose FigurePoser::PoseFor(const std::string& state, float phase) const {
    const auto record = std::find_if(poses.begin(), poses.end(),
                                     [&](const FigurePoseRecord& r) { return r.state == state; });
    FigurePose p;
    if (record == poses.end()) return p;
    phase = std::clamp(phase, 0.0f, 1.0f);
    const float wave = std::sin(kTau * phase);
    switch (record->pose) {
        case FigurePoseKind::Idle:
            p.bodyBob = idleBodyBob * wave;
            break;
        case FigurePoseKind::Walk:
            // The left leg leads while the left arm trails, as people walk.
            p.leftLeg = walkLegSwing * wave;
            p.rightLeg = -walkLegSwing * wave;
            p.leftArm = -walkArmSwing * wave;
            p.rightArm = walkArmSwing * wave;
            p.bodyBob = walkBodyBob * std::abs(wave);
            break;
        case FigurePoseKind::Dig: {
            const float c = Chop(phase);
            p.leftArm = p.rightArm = Lerp(digArmLow, digArmRaise, c);
            p.bodyLean = workBodyLean * (1 - c);
            break;
        }
        case FigurePoseKind::Hammer: {
            const float c = Chop(phase);
            p.rightArm = Lerp(hammerArmLow, hammerArmRaise, c);
            p.leftArm = hammerArmLow;  // steadies the work
            p.bodyLean = workBodyLean * (1 - c);
            break;
        }
        case FigurePoseKind::Jump: {
            // Up on take-off, back down just before landing.
            const float e = Smooth(phase / 0.2f) * (1 - Smooth((phase - 0.8f) / 0.2f));
            p.leftArm = p.rightArm = jumpArmRaise * e;
            p.leftLeg = p.rightLeg = jumpLegTuck * e;
            break;
        }
        case FigurePoseKind::Talk: {
            // One hand makes two beats per clip while the other rests half
            // forward, and the body nods a little with each beat.
            const float beat = Smooth(std::abs(std::sin(kTau * phase)));
            p.rightArm = Lerp(talkArmLow, talkArmRaise, beat);
            p.leftArm = talkArmLow;
            p.bodyLean = workBodyLean * 0.3f * beat;
            p.bodyBob = idleBodyBob * wave;
            break;
        }
    }
    return p;
}

void FigurePoser::Apply(const Handle<SceneObject>& limb, Rest& rest, float forwardDegrees,
                        float bob) {
    SceneObject* o = limb.get();
    if (!o) return;
    if (!rest.captured) rest = {o->localRotation(), o->localPosition(), true};  // set after Start
    // A hanging limb swings forward when turned negatively about X.
    o->SetLocalRotation(rest.rotation * Quat::AngleAxis(-forwardDegrees, Vec3::Right()));
    if (bob != 0 || o->localPosition() != rest.position)
        o->SetLocalPosition(rest.position + Vec3{0, bob, 0});
}

void FigurePoser::LateUpdate() {
    Animator* a = animator.get();
    if (!a || a->currentStateName().empty()) return;
    FigurePose pose = PoseFor(a->currentStateName(), a->clipPhase());
    if (a->isBlending())
        pose = Mix(PoseFor(a->previousStateName(), a->previousClipPhase()), pose, a->blendWeight());
    Apply(leftArm, leftArmRest_, pose.leftArm, 0);
    Apply(rightArm, rightArmRest_, pose.rightArm, 0);
    Apply(leftLeg, leftLegRest_, pose.leftLeg, 0);
    Apply(rightLeg, rightLegRest_, pose.rightLeg, 0);
    // The body stands up from its pivot, so leaning forward is the opposite turn.
    Apply(body, bodyRest_, -pose.bodyLean, pose.bodyBob);
}

}  // namespace tt
