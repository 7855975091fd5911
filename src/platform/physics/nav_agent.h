// NavAgent: walks its object toward a destination in a straight line on the
// ground plane (the object keeps its height), turning to face where it goes,
// at a constant speed with no acceleration: it stops exactly at the
// destination, or exactly `stoppingDistance` short of it, never beyond.
// It moves in its own Update by the game's frame time and is a moving body
// while enabled. The level keeps its paths clear: it does not avoid volumes.
#pragma once

#include "platform/base/math.h"
#include "platform/physics/physics.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class NavAgent : public ComponentOf<NavAgent> {
public:
    TT_COMPONENT(NavAgent);

    float speed = 3.5f;             // distance per second
    float angularSpeed = 720.0f;    // degrees per second toward the heading; 0 or less: at once
    float stoppingDistance = 0.0f;  // on the ground plane, from the destination
    bool updateRotation = true;     // turn to face the movement

    void SetDestination(Vec3 destination);  // kept as given; the walk ignores its height
    Vec3 destination() const {
        return destination_;
    }  // the last one set (the object's position before any)
    bool hasDestination() const { return hasDestination_; }
    void ResetPath() { hasDestination_ = false; }  // forget the destination; stands still

    bool isStopped() const { return stopped_; }
    void Stop() { stopped_ = true; }     // stands still, keeps the destination
    void Resume() { stopped_ = false; }  // walks on toward the destination

    float remainingDistance() const;  // on the ground plane; 0 without a destination
    bool hasArrived() const;          // has a destination and is within stoppingDistance of it
    Vec3 velocity() const { return velocity_; }  // of the last Update, distance per second

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    BodyLink link_;
    Vec3 destination_;
    bool hasDestination_ = false;
    bool stopped_ = false;
    Vec3 velocity_;
};

}  // namespace tt
