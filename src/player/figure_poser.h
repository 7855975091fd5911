// FigurePoser: poses a compound figure (separate arm, leg and body objects)
// from its animator's current state, so a character made of plain shapes
// still walks, breathes, digs, hammers and jumps. The level decides which
// animator state is which pose; states it does not list hold the rest pose.
//
// Limbs should be pivots at the shoulder or hip with the visible shape below,
// so a rotation swings them from the joint. Each limb's local rotation is the
// rest rotation it had at Start turned about its local X axis (negative is
// forward); the body also bobs along its local Y. While the animator
// cross-fades, the pose of the state faded out is mixed with the new one.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class SceneObject;

enum class FigurePoseKind { Idle, Walk, Dig, Hammer, Jump, Talk };

struct FigurePoseRecord {
    std::string state;  // an animator state name
    FigurePoseKind pose = FigurePoseKind::Idle;
    void Reflect(FieldVisitor& v);
};

// Degrees forward (or up, for the body's lean) of each part, and the body's lift.
struct FigurePose {
    float leftArm = 0, rightArm = 0, leftLeg = 0, rightLeg = 0;
    float bodyLean = 0;
    float bodyBob = 0;  // local units
};

class FigurePoser : public ComponentOf<FigurePoser> {
public:
    TT_COMPONENT(FigurePoser);

    Handle<Animator> animator;
    Handle<SceneObject> leftArm, rightArm, leftLeg, rightLeg, body;  // any may be empty

    float walkArmSwing = 35;  // degrees each way
    float walkLegSwing = 30;  // degrees each way
    float walkBodyBob = 0.04f;
    float idleBodyBob = 0.02f;  // breathing
    float digArmRaise = 110;    // arms' height before the chop
    float digArmLow = 25;       // arms still forward at the bottom of the chop
    float hammerArmRaise = 120;
    float hammerArmLow = 20;
    float workBodyLean = 10;  // leaning into a chop or strike
    float jumpArmRaise = 150;
    float jumpLegTuck = 40;
    float talkArmRaise = 55;  // the speaking hand's height at the top of a gesture
    float talkArmLow = 15;    // and between gestures

    std::vector<FigurePoseRecord> poses;  // state name -> pose; unlisted states stand at rest

    void Reflect(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // The pose of `state` at `phase` (0..1 along its clip); the rest pose for unlisted states.
    FigurePose PoseFor(const std::string& state, float phase) const;

private:
    struct Rest {
        Quat rotation;
        Vec3 position;
        bool captured = false;
    };
    void Apply(const Handle<SceneObject>& limb, Rest& rest, float forwardDegrees, float bob);

    Rest leftArmRest_, rightArmRest_, leftLegRest_, rightLegRest_, bodyRest_;
};

}  // namespace tt
