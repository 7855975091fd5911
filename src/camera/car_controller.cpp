/*
 * Switches control between the character and the car, and passes the car's trigger contacts on to
 * pads and sites. Who drives is not stored in the car: driven() compares GameController's
 * activePlayerIndex with carIndex(). GetInCar claims that index, moves the camera and seats the
 * character through a chain of tweens; GetOutFromCar parks the car, then AfterStop puts the
 * character back and returns the index to 0. Tween callbacks and the stop routine finish in later
 * frames, so they test their handles and the driving state again before acting.
 */
#include "camera/car_controller.h"

#include <string>

#include "camera/camera_controller.h"
#include "camera/car_stop_point.h"
#include "camera/orbicam_controller.h"
#include "core/game_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/devices/particles.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/construction_entry.h"
#include "player/player_controller.h"
#include "player/player_movement.h"
#include "sites/trigger_point.h"

namespace tt {

namespace {

constexpr float kBoardPunchSeconds = 0.2f;
constexpr float kBoardJumpSeconds = 0.3f;
constexpr float kParkSeconds = 0.5f;
constexpr float kLeavePunchSeconds = 0.35f;
const Vec3 kPunch{0.3f, 0.3f, 0.3f};

SceneObject* Character() {
    PlayerController* pc = PlayerController::instance.get();
    return pc ? &pc->object() : nullptr;
}

void PlaySmoke() {
    PlayerController* pc = PlayerController::instance.get();
    if (pc && pc->smokeParticle) pc->smokeParticle->Play();
}

void SetActivePlayer(int index) {
    if (GameController* gc = GameController::instance.get()) gc->activePlayerIndex = index;
}

}  // namespace

void CarController::Awake() {
    instance = this;
}

// Clears the shared pointer only while it still names this car; if another car's Awake has
// replaced it, the newer instance stays.
void CarController::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void CarController::Start() {
    if (!playerMovement)
        log::Warning("CarController on " + object().path() +
                     ": no playerMovement; the car cannot be driven");
    // Checked once here, so a level without a view of the car says so at
    // start instead of when the player first steps on a door pad.
    OrbicamController* cams = OrbicamController::instance.get();
    // The size has to exceed the index: for index 1, a list of one helper holds only entry 0 and
    // warns, while two helpers are enough.
    if (cams && static_cast<int>(cams->mainCameraHelpersList.size()) <= carIndex())
        log::Warning("CarController on " + object().path() +
                     ": the camera rig has no camera helper " + std::to_string(carIndex()) +
                     " for the car; the camera keeps its view while the car is driven");
}

Animator* CarController::CarAnimator() const {
    return carAnimator.get();
}

// Falls back to 1 without a playerMovement, which keeps the car apart from index 0, the one
// AfterStop gives back to the character.
int CarController::carIndex() const {
    return playerMovement ? playerMovement->playerIndex : 1;
}

// Without a GameController this is false, so GetOutFromCar returns at once.
bool CarController::driven() const {
    const GameController* gc = GameController::instance.get();
    return gc && gc->activePlayerIndex == carIndex();
}

void CarController::FollowWithCamera(int playerIndex) {
    OrbicamController* cams = OrbicamController::instance.get();
    if (!cams || !cams->cameraController) return;
    // Guarded: a rig with fewer helpers than carriers is a level mistake,
    // reported by the lookup; the view then stays where it is.
    const CameraHelper* helper = cams->MainCameraHelper(playerIndex);
    if (!helper) return;
    const CameraHelper copy = *helper;  // the list entry may move while the camera switches
    cams->cameraController->SetTargetChar(copy);
}

void CarController::SetDoorPadsShown(bool shown) {
    for (const Handle<TriggerPoint>& pad : doorTriggerPoints)
        if (pad) pad->object().SetActive(shown);
}

// Only previews the car's view. The active index stays unchanged, so cancelling needs nothing more
// than switching the camera back to helper 0.
void CarController::PreparingFor_GetInCar() {
    if (driven()) return;
    FollowWithCamera(carIndex());
}

void CarController::CancelPreparingFor_GetInCar() {
    FollowWithCamera(0);
}

void CarController::GetInCar() {
    if (driven()) return;
    SceneObject* character = Character();
    if (cowBoyDoorOpenerObject) cowBoyDoorOpenerObject->SetActive(false);
    // Set before the tweens start, so driven() already holds during boarding: a repeated GetInCar
    // returns early, and the landing callback can tell whether the ride is still on.
    SetActivePlayer(carIndex());
    FollowWithCamera(carIndex());  // also when the pad's entry list showed no preview
    PlaySmoke();

    if (character) {
        // Has to be taken before the jump lifts the character to the seat. With the character at y
        // 1.0 and the car at 0.4 it is 0.6; leaving a car that stands at 2.4 then puts the
        // character at 3.0.
        boardingHeight_ = character->position().y - object().position().y;
        TweenManager& tweens = engine().tweens();
        // The callbacks capture handles, not raw pointers, because either object may be destroyed
        // before a tween completes.
        Handle<SceneObject> who(character);
        Handle<CarController> self(this);
        tweens.PunchScale(*character, kPunch, kBoardPunchSeconds, 10, 1).OnComplete([who, self] {
            if (!who || !self) return;
            // The seat is read after the punch has finished, so the jump aims at where the car is
            // by then, not where boarding began.
            const Vec3 seat = self->carDriverPointObj ? self->carDriverPointObj->position()
                                                      : self->object().position();
            self->engine()
                .tweens()
                .Jump(*who, seat, 2, 1, kBoardJumpSeconds)
                .OnComplete([who, self] {
                    if (!self) return;
                    // Still driving: a stop reached during the jump already let the character out.
                    if (!self->driven()) return;
                    // From here the driver point object stands in for the hidden character until
                    // the ride ends.
                    if (who) who->SetActive(false);
                    if (self->carDriverPointObj) self->carDriverPointObj->SetActive(true);
                    if (self->carDriverPointSmokeParticle)
                        self->carDriverPointSmokeParticle->Play();
                    if (self->cowBoyDoorOpenerObject) self->cowBoyDoorOpenerObject->SetActive(true);
                    if (self->carAnimator) self->carAnimator->SetBool("Move", true);
                });
        });
    }

    // The stop is passed by value, so the routine keeps waiting on this one even if
    // activeCarStopPoint changes during the drive.
    if (activeCarStopPoint) StartRoutine(StopReleaseRoutine(activeCarStopPoint));
    SetDoorPadsShown(false);
}

// Turns the stop's trigger object back on once the car is farther away than kStopReleaseDistance;
// at exactly that distance it still waits. The wait also ends if the stop is destroyed, and then
// nothing is switched on.
Routine CarController::StopReleaseRoutine(Handle<CarStopPoint> stop) {
    co_await WaitUntil([this, stop] {
        return !stop ||
               Distance(object().position(), stop->object().position()) > kStopReleaseDistance;
    });
    if (stop && stop->triggerPoint) stop->triggerPoint->object().SetActive(true);
}

void CarController::GetOutFromCar() {
    if (!driven()) return;
    if (carAnimator) carAnimator->SetBool("Move", false);
    if (cowBoyDoorOpenerObject) cowBoyDoorOpenerObject->SetActive(false);
    // With no active stop, or a stop without a fixed point, there is nowhere to park: the car
    // stays where it is and AfterStop runs in the same call.
    SceneObject* park = activeCarStopPoint ? activeCarStopPoint->carFixedPoint.get() : nullptr;
    if (!park) {
        AfterStop();
        return;
    }
    TweenManager& tweens = engine().tweens();
    tweens.Rotate(object(), park->eulerAngles(), kParkSeconds);
    Handle<CarController> self(this);
    // Rotation and move both take kParkSeconds, so completion of the move alone marks the end of
    // parking. The index is not released until AfterStop, so the car still counts as driven during
    // that half second.
    tweens.Move(object(), park->position(), kParkSeconds).OnComplete([self] {
        if (self) self->AfterStop();
    });
}

void CarController::AfterStop() {
    // Again: the joystick still drove the car while it parked, and a car left
    // with "Move" on would look driven while it stands.
    if (carAnimator) carAnimator->SetBool("Move", false);
    if (SceneObject* character = Character()) {
        const Vec3 spot = playerSpawnPoint ? playerSpawnPoint->position() : object().position();
        // On the ground beside the car, not at the height of the driver's seat
        // the character jumped to when it got in.
        character->SetPosition({spot.x, object().position().y + boardingHeight_, spot.z});
        if (playerSpawnPoint) character->SetEulerAngles(playerSpawnPoint->eulerAngles());
        character->SetActive(true);
        engine().tweens().PunchScale(*character, kPunch, kLeavePunchSeconds, 10, 1);
        PlaySmoke();
    }
    if (cowBoyDoorOpenerObject) cowBoyDoorOpenerObject->SetActive(true);
    // SetTargetChar places the camera from its target's current position, so the switch comes
    // after the character has been put down.
    FollowWithCamera(0);
    SetActivePlayer(0);
    SetDoorPadsShown(true);
}

// Passes carIndex() to a pad so it knows which carrier arrived, while a site gets a call without
// an index. A tagged object that lacks the matching component is ignored.
void CarController::OnTriggerEnter(Volume& other) {
    SceneObject& touched = other.object();
    if (touched.CompareTag("TriggerPoint")) {
        if (auto* pad = touched.GetComponent<TriggerPoint>()) pad->TriggerEnter(carIndex());
    }
    if (touched.CompareTag("Construction")) {
        if (ConstructionEntry* site = FindConstructionEntry(touched)) site->OnEnterConstruction();
    }
}

// Applies the same tag and component tests as the enter handler, so pads and sites get their exit
// call under the same conditions.
void CarController::OnTriggerExit(Volume& other) {
    SceneObject& touched = other.object();
    if (touched.CompareTag("TriggerPoint")) {
        if (auto* pad = touched.GetComponent<TriggerPoint>()) pad->TriggerExit(carIndex());
    }
    if (touched.CompareTag("Construction")) {
        if (ConstructionEntry* site = FindConstructionEntry(touched)) site->OnExitConstruction();
    }
}

// boardingHeight_ is not listed, since GetInCar measures it again whenever a character boards.
void CarController::Reflect(FieldVisitor& v) {
    Field(v, "playerMovement", playerMovement);
    Field(v, "carAnimator", carAnimator);
    Field(v, "doorTriggerPoints", doorTriggerPoints);
    Field(v, "playerSpawnPoint", playerSpawnPoint);
    Field(v, "carDriverPointObj", carDriverPointObj);
    Field(v, "cowBoyDoorOpenerObject", cowBoyDoorOpenerObject);
    Field(v, "activeCarStopPoint", activeCarStopPoint);
    Field(v, "carDriverPointSmokeParticle", carDriverPointSmokeParticle);
}

}  // namespace tt
