#include "player/player_movement.h"

#include <cmath>
#include <string>
#include <vector>

#include "camera/orbicam_controller.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "feedback/ui_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/camera/camera_rig.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "player/car_animation_source.h"
#include "player/character_animations.h"
#include "player/player_controller.h"

namespace tt {

namespace {

MovementManager* Movement() {
    return GameManager::instance ? &GameManager::instance->movementManager : nullptr;
}

// Normalised linear interpolation the short way round, as the turn is specified.
Quat Nlerp(Quat a, Quat b, float t) {
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return q.Normalized();
}

void SetActiveIfSet(const Handle<SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

// A probe must not find the carrier it belongs to: its own capsule may sit on
// a layer the level also counts as ground.
bool OverlapsOtherThan(const SceneObject& self, bool box, Vec3 center, Vec3 halfExtents,
                       float radius, int mask) {
    // Reused: the probes run every frame, and a query calls no game code back.
    static thread_local std::vector<Volume*> hits;
    hits.clear();
    PhysicsWorld& physics = self.scene().engine().physics();
    if (box)
        physics.OverlapBox(center, halfExtents, mask, QueryTriggers::Include, &hits);
    else
        physics.OverlapSphere(center, radius, mask, QueryTriggers::Include, &hits);
    for (Volume* v : hits) {
        const SceneObject& o = v->object();
        if (&o != &self && !o.IsDescendantOf(&self)) return true;
    }
    return false;
}

}  // namespace

void PlayerMovement::Start() {
    animations_ = object().GetComponent<CharacterAnimations>();
    for (auto& c : object().components()) {
        if (auto* car = dynamic_cast<CarAnimationSource*>(c.get())) {
            carPart_ = c.get();
            car_ = car;
            break;
        }
    }
    // With no ground layer the probe never finds ground and the carrier would
    // stand still without a word.
    if (groundLayer == 0)
        log::Warning("PlayerMovement on " + object().path() +
                     ": groundLayer names no layer; the carrier cannot move");
    // The speed-up writes the walking speed and the walking step effects, so
    // only the walking character runs it: a parked car, whose joystick reading
    // stays 0, would otherwise end every walking speed-up in the frame it begins.
    if (playerIndex != 0) return;
    if (MovementManager* m = Movement()) m->defaultSpeed = m->playerMoveSpeed;
    StartRoutine(PlayerSpeedUp());
    StartRoutine(PlayerSpeedDown());
}

void PlayerMovement::Update() {
    if (!characterController || !characterController->isActiveAndEnabled()) return;
    const int active = GameController::instance ? GameController::instance->activePlayerIndex : 0;
    if (active != playerIndex) return;
    Move();
    Rotation();
    FixGravity();
}

Vec2 PlayerMovement::JoystickAxes() const {
    // No walking on blind while the camera shows another place.
    if (const OrbicamController* cams = OrbicamController::instance.get();
        cams && cams->ShowingShot())
        return {};
    if (UIController::instance && UIController::instance->inGamePanel &&
        UIController::instance->inGamePanel->joystick)
        return UIController::instance->inGamePanel->joystick->Direction();
    return engine().input().joystickAxes();  // no HUD joystick: the input itself
}

Vec3 PlayerMovement::TravelDirection(Vec2 axes) const {
    // Not flattened or renormalised: a camera tilted down shortens the step.
    const CameraRig& rig = engine().cameraRig();
    const Vec3 f = rig.forward();
    const Vec3 r = rig.right();
    return {f.x * axes.y + r.x * axes.x, 0, f.z * axes.y + r.z * axes.x};
}

bool PlayerMovement::ProbeFindsGround() const {
    if (!forwardChecker) return true;  // no probe placed: nothing stops the carrier
    return OverlapsOtherThan(object(), true, forwardChecker->position(),
                             forwardChecker->localScale(), 0, groundLayer);
}

bool PlayerMovement::IsOnFloor() const {
    if (!forwardChecker) return false;
    return OverlapsOtherThan(object(), true, forwardChecker->position(),
                             forwardChecker->localScale(), 0, floorLayer);
}

void PlayerMovement::Move() {
    const Vec2 axes = JoystickAxes();
    const Vec3 direction = TravelDirection(axes);
    animSpeed = std::fabs(axes.y) + std::fabs(axes.x);
    moving = animSpeed > 0;
    if (!ProbeFindsGround()) {
        moving = false;
        return;
    }
    const MovementManager* m = Movement();
    float speed = 0;
    if (m && playerIndex == 0) speed = m->playerMoveSpeed;
    if (m && playerIndex == 1) speed = m->carMoveSpeed;
    characterController->Move(direction * (speed * engine().time().deltaTime()));
    if (CharacterAnimations* anim = animations_.get()) anim->StartMoveAnim(animSpeed, false);
    if (carPart_)
        if (Animator* a = car_->CarAnimator()) a->SetBool("Move", moving);
}

void PlayerMovement::Rotation() {
    const Vec3 direction = TravelDirection(JoystickAxes());
    if (direction.SquaredLength() < 1e-10f) return;
    const MovementManager* m = Movement();
    float rate = 0.5f;
    if (playerIndex == 0) rate = m ? m->playerRotationSpeed : 0;
    if (playerIndex == 1) rate = m ? m->carRotationSpeed : 0;
    const Quat goal = Quat::LookRotation(direction, Vec3::Up());
    const float t = Clamp01(rate * engine().time().deltaTime());
    object().SetRotation(Nlerp(object().rotation(), goal, t));
}

void PlayerMovement::FixGravity() {
    isGrounded = groundCheck && OverlapsOtherThan(object(), false, groundCheck->position(), {},
                                                  groundDistance, groundLayer);
    if (isGrounded && velocity.y < 0) velocity.y = -1;  // keeps the carrier pressed to the ground
    const float dt = engine().time().deltaTime();
    velocity.y += gravity * dt;
    if (characterController) characterController->Move(velocity * dt);
    RecoverFromFall();
}

void PlayerMovement::RecoverFromFall() {
    // Both checks: the feet sphere can still touch an edge the capsule has left.
    if (isGrounded && characterController && characterController->isGrounded()) {
        lastGroundPosition_ = object().position();
        stoodOnGround_ = true;
        return;
    }
    // A carrier placed in the air at start falls to the first ground it finds.
    if (!stoodOnGround_) return;
    if (object().position().y > lastGroundPosition_.y - fallRecoveryDepth) return;
    log::Warning("PlayerMovement on " + object().path() +
                 ": fell off the ground; put back where it last stood");
    object().SetPosition(lastGroundPosition_);
    velocity.y = 0;
}

Routine PlayerMovement::PlayerSpeedUp() {
    while (true) {
        co_await WaitUntil([this] { return animSpeed != 0; });
        if (canSpeedUp) continue;
        // Measured from the first frame of movement; letting go meanwhile
        // does not break it off.
        co_await WaitSeconds(Movement() ? Movement()->speedUpAfterTime : 0);
        if (PlayerController* pc = PlayerController::instance.get()) {
            SetActiveIfSet(pc->defaultStepParticle, false);
            SetActiveIfSet(pc->speedUpStepParticle, true);
        }
        if (MovementManager* m = Movement()) m->playerMoveSpeed += m->increaseAmount;
        canSpeedUp = true;
    }
}

Routine PlayerMovement::PlayerSpeedDown() {
    while (true) {
        co_await WaitUntil([this] { return animSpeed == 0; });
        if (PlayerController* pc = PlayerController::instance.get()) {
            SetActiveIfSet(pc->defaultStepParticle, true);
            SetActiveIfSet(pc->speedUpStepParticle, false);
        }
        if (MovementManager* m = Movement()) m->playerMoveSpeed = m->defaultSpeed;
        canSpeedUp = false;
    }
}

void PlayerMovement::Reflect(FieldVisitor& v) {
    Field(v, "playerIndex", playerIndex);
    Field(v, "characterController", characterController);
    Field(v, "groundLayer", groundLayer);
    Field(v, "floorLayer", floorLayer);
    Field(v, "forwardChecker", forwardChecker);
    Field(v, "fallRecoveryDepth", fallRecoveryDepth);
    Field(v, "canSpeedUp", canSpeedUp);
    Field(v, "moving", moving);
    Field(v, "animSpeed", animSpeed);
    Field(v, "groundCheck", groundCheck);
    Field(v, "groundDistance", groundDistance);
    Field(v, "gravity", gravity);
    Field(v, "velocity", velocity);
    Field(v, "isGrounded", isGrounded);
    Field(v, "forwardCheckerGizmoColor", forwardCheckerGizmoColor);
}

}  // namespace tt
