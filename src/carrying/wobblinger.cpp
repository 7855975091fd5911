#include "carrying/wobblinger.h"

#include <algorithm>
#include <cmath>

#include "platform/base/math.h"
#include "platform/base/time.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

// Linear interpolation along the shorter arc, not normalised: SetLocalRotation
// normalises, which makes it the unclamped normalised blend. `t` is not
// clamped, so a long frame overshoots rather than stalls, as the follow step does.
Quat Blend(Quat a, Quat b, float t) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}

// The target's pose in the space of the item's parent. The follow step is
// affine and the blend commutes with the parent's rotation, so running both in
// the parent's space gives the world-space result without a round trip
// through the world pose for every item.
struct FollowFrame {
    Vec3 base;      // the target's position
    Vec3 up;        // world up, as a parent-space direction (scale included)
    Quat rotation;  // the target's rotation
};

// Every item of a stack shares its parent and its target, so the last answer
// is kept and reused while the poses it came from are unchanged.
const FollowFrame& FollowFrameFor(const SceneObject& target, const SceneObject* parent) {
    struct Memo {
        Vec3 targetPosition, parentPosition, parentScale = Vec3::One();
        Quat targetRotation, parentRotation;
        bool hasParent = false;
        bool valid = false;
        FollowFrame frame;
    };
    static Memo memo;
    const Vec3 tp = target.position();
    const Quat tr = target.rotation();
    const Vec3 pp = parent ? parent->position() : Vec3::Zero();
    const Quat pr = parent ? parent->rotation() : Quat::Identity();
    const Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
    if (memo.valid && memo.hasParent == (parent != nullptr) && memo.targetPosition == tp &&
        memo.targetRotation == tr && memo.parentPosition == pp && memo.parentRotation == pr &&
        memo.parentScale == ps)
        return memo.frame;
    memo = {tp, pp, ps, tr, pr, parent != nullptr, true, {}};
    if (!parent) {
        memo.frame = {tp, Vec3::Up(), tr};
        return memo.frame;
    }
    const Quat inverse = pr.Inverse();
    auto inv = [](float v) { return std::fabs(v) > 1e-9f ? 1.0f / v : 0.0f; };
    const Vec3 unscale{inv(ps.x), inv(ps.y), inv(ps.z)};
    memo.frame.base = Scale(unscale, inverse * (tp - pp));
    memo.frame.up = Scale(unscale, inverse * Vec3::Up());
    memo.frame.rotation = inverse * tr;
    return memo.frame;
}

}  // namespace

void Wobblinger::Reflect(FieldVisitor& v) {
    Field(v, "target", target);
    Field(v, "rotationSpeed", rotationSpeed);
    Field(v, "followSpeed", followSpeed);
    Field(v, "multiplier", multiplier);
    Field(v, "minFixedFollowSpeed", minFixedFollowSpeed);
    Field(v, "fixedFollowSpeed", fixedFollowSpeed);
    Field(v, "offset", offset);
}

int Wobblinger::StackIndex() const {
    const SceneObject& self = object();
    const SceneObject* parent = self.parent();
    if (!parent) return self.siblingIndex();
    const int n = static_cast<int>(parent->childCount());
    for (int guess : {cachedIndex_, cachedIndex_ - 1, cachedIndex_ + 1}) {
        if (guess >= 0 && guess < n && parent->child(static_cast<size_t>(guess)) == &self) {
            cachedIndex_ = guess;
            return guess;
        }
    }
    cachedIndex_ = self.siblingIndex();
    return cachedIndex_;
}

void Wobblinger::SetUpWobblinger(SceneObject* _target, float _offset) {
    target = _target;
    offset = _offset;
    const float s = static_cast<float>(StackIndex());
    fixedFollowSpeed = std::max(followSpeed - multiplier * s, minFixedFollowSpeed);
}

void Wobblinger::Update() {
    SceneObject* followed = target.get();
    if (!followed) return;
    SceneObject& self = object();
    const float t = engine().time().deltaTime();
    const float s = static_cast<float>(StackIndex());
    const FollowFrame& frame = FollowFrameFor(*followed, self.parent());
    const Vec3 goal = frame.base + frame.up * (s * offset);
    const Vec3 position = self.localPosition();
    self.SetLocalPosition(position + (goal - position) * (fixedFollowSpeed * t));
    self.SetLocalRotation(Blend(self.localRotation(), frame.rotation, t * rotationSpeed));
}

}  // namespace tt
