// Joystick movement of one steerable carrier (the walking character is player
// index 0, the car 1). Only the carrier the game controller names as active
// moves: relative to the main camera's view, stopped at the edge of walkable
// ground by a forward probe box, with its own gravity, turning smoothly into
// the direction of travel. The walking character speeds up after it has kept
// moving for a while. The probe looks only ahead, so a carrier turning at an
// edge can still step off it sideways; one that has fallen far below where it
// last stood is put back there rather than falling for good.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CarAnimationSource;
class CharacterAnimations;
class CharacterMover;

class PlayerMovement : public ComponentOf<PlayerMovement> {
public:
    TT_COMPONENT(PlayerMovement);

    int playerIndex = 0;  // 0 the walking character, 1 the car
    Handle<CharacterMover>
        characterController;             // moves the carrier; movement runs while it is enabled
    int groundLayer = 0;                 // layer mask of walkable ground
    int floorLayer = 0;                  // layer mask of house floors, for IsOnFloor
    Handle<SceneObject> forwardChecker;  // probe box centre; its local scale is the half extents
    bool canSpeedUp = false;             // the walking speed-up is in force
    bool moving = false;                 // deflected and allowed to move this frame
    float animSpeed = 0;                 // |vertical| + |horizontal| of the last movement step
    Handle<SceneObject> groundCheck;     // centre of the ground-check sphere (the feet)
    float groundDistance = 0.4f;         // radius of the ground-check sphere
    float gravity = -9.81f;              // vertical acceleration
    Vec3 velocity;                       // gravity velocity; only y changes
    bool isGrounded = false;             // the last ground check
    float fallRecoveryDepth = 20;  // this far below the last ground spot, the carrier is put back
    Color forwardCheckerGizmoColor{1, 0, 0, 0.5f};  // how debug views draw the probe box

    void Start() override;
    void Update() override;

    bool IsOnFloor() const;  // the probe box overlaps a house floor
    void FixGravity();       // the gravity step

    void Reflect(FieldVisitor& v) override;

private:
    Vec2 JoystickAxes() const;  // x horizontal, y vertical
    Vec3 TravelDirection(Vec2 axes) const;
    bool ProbeFindsGround() const;
    void Move();
    void Rotation();
    Routine PlayerSpeedUp();
    Routine PlayerSpeedDown();
    void RecoverFromFall();

    // The carrier's own parts the movement drives, found once at start rather
    // than searched for among its components every frame.
    Handle<CharacterAnimations> animations_;
    Handle<Component> carPart_;
    CarAnimationSource* car_ = nullptr;  // carPart_ seen as the car; valid while carPart_ lives

    Vec3 lastGroundPosition_;  // where the ground check last found ground under the carrier
    bool stoodOnGround_ = false;
};

}  // namespace tt
