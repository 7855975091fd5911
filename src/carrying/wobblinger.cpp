#include "carrying/wobblinger.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace tt {
namespace {

// Normalised linear interpolation along the shorter arc; `t` is not clamped,
// so a long frame overshoots rather than stalls, as the follow step does.
Quat NlerpUnclamped(Quat a, Quat b, float t) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return q.Normalized();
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
    const Vec3 goal = followed->position() + Vec3::Up() * (s * offset);
    const Vec3 position = self.position();
    self.SetPosition(position + (goal - position) * (fixedFollowSpeed * t));
    self.SetRotation(NlerpUnclamped(self.rotation(), followed->rotation(), t * rotationSpeed));
}

}  // namespace tt
