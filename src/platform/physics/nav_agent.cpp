/*
 * Steps an object toward a stored goal on each Update, measuring heading and distance afresh from
 * the current transform, so a reposition between frames just redirects the next step. The setters
 * only store state, which Update turns into position, rotation and velocity. Arrival is not
 * latched: the destination stays set, and hasArrived compares distances on each call.
 */
#include "platform/physics/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {
float GroundDistance(Vec3 a, Vec3 b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}
}  // namespace

void NavAgent::Reflect(FieldVisitor& v) {
    Field(v, "speed", speed);
    Field(v, "angularSpeed", angularSpeed);
    Field(v, "stoppingDistance", stoppingDistance);
    Field(v, "updateRotation", updateRotation);
    Field(v, "isStopped", stopped_);
}

void NavAgent::OnEnable() {
    link_.Join(*this);
    if (!hasDestination_) destination_ = object().position();
}

void NavAgent::OnDisable() {
    link_.Leave();
    velocity_ = {};
}

void NavAgent::SetDestination(Vec3 destination) {
    destination_ = destination;
    hasDestination_ = true;
}

float NavAgent::remainingDistance() const {
    return hasDestination_ ? GroundDistance(object().position(), destination_) : 0.0f;
}

bool NavAgent::hasArrived() const {
    // The small slack absorbs rounding, since a landing at stoppingDistance may measure slightly
    // more.
    return hasDestination_ && remainingDistance() <= std::max(stoppingDistance, 0.0f) + 1e-5f;
}

void NavAgent::Update() {
    // Cleared first, so every early return below reports standing still.
    velocity_ = {};
    if (!hasDestination_ || stopped_) return;
    const float dt = engine().time().deltaTime();
    if (dt <= 0) return;
    SceneObject& o = object();
    const Vec3 position = o.position();
    const Vec3 goal(destination_.x, position.y, destination_.z);
    const float remaining = GroundDistance(position, goal);
    const float stopAt = std::max(stoppingDistance, 0.0f);
    // Past this check remaining is above zero, so the division below is sound; NaN fails the first
    // comparison and needs the second.
    if (remaining <= stopAt || !std::isfinite(remaining)) return;

    const Vec3 heading = (goal - position) / remaining;
    const float step = std::max(speed, 0.0f) * dt;
    Vec3 next;
    // With remaining 1.3, stopAt 1 and step 0.5, the 0.3 left is less than a step, so it lands.
    if (step >= remaining - stopAt) {
        // Land exactly on the stopping point; with no stopping distance, on
        // the destination's own coordinates (no rounding drift).
        next = stopAt > 0 ? goal - heading * stopAt : goal;
    } else {
        next = position + heading * step;
    }
    o.SetPosition(next);
    velocity_ = (next - position) / dt;

    if (updateRotation) {
        Quat target = Quat::LookRotation(heading);
        Quat current = o.rotation();
        float angle = AngleBetween(current, target);
        // At 720 degrees per second and dt 0.05 the limit is 36, so a 90 degree turn slerps by
        // 0.4.
        float maxTurn = angularSpeed > 0 ? angularSpeed * dt : 360.0f;
        o.SetRotation(angle <= maxTurn ? target : Slerp(current, target, maxTurn / angle));
    }
}

}  // namespace tt
