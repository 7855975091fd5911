// The level's one car: a second steerable carrier (its own PlayerMovement,
// player index 1) driven by the same joystick at the car's speeds and
// followed by its own camera. The character gets in at the door pads, whose
// lists call the operations below, and out at a bus stop (CarStopPoint).
// While driven, the car itself tells pads and construction sites that it
// arrived or left, as the walking character does. Others reach it through
// CarController::instance.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "player/car_animation_source.h"

namespace tt {

class Animator;
class CarStopPoint;
class ParticleEffect;
class PlayerMovement;
class TriggerPoint;

class CarController : public ComponentOf<CarController>, public CarAnimationSource {
public:
    TT_COMPONENT(CarController);

    static inline Handle<CarController> instance;  // set in Awake

    // A stop's pad shows again once the car is farther than this from the stop.
    static constexpr float kStopReleaseDistance = 10;

    Handle<PlayerMovement> playerMovement;                // the car's; its index names the car
    Handle<Animator> carAnimator;                         // bool "Move"; may be none
    std::vector<Handle<TriggerPoint>> doorTriggerPoints;  // hidden while the car is driven
    Handle<SceneObject> playerSpawnPoint;                 // where the character gets out
    Handle<SceneObject> carDriverPointObj;                // the driver shown in the car
    Handle<SceneObject> cowBoyDoorOpenerObject;           // hidden while getting in and out
    Handle<CarStopPoint> activeCarStopPoint;              // the stop where the car last stopped
    Handle<ParticleEffect> carDriverPointSmokeParticle;   // when the driver shows in the car

    void Awake() override;
    void Start() override;  // checks that the camera rig has a view of the car
    void OnDestroy() override;
    void OnTriggerEnter(Volume& other) override;  // pads and sites, told with the car's index
    void OnTriggerExit(Volume& other) override;

    // Door pad lists: entered (camera preview of the car), left before it
    // filled (the character's camera again), filled (getting in).
    void PreparingFor_GetInCar();
    void CancelPreparingFor_GetInCar();
    void GetInCar();
    void GetOutFromCar();  // called by the stop the car has reached

    int carIndex() const;  // the car's player index (1 without movement)
    bool driven() const;   // the car is the active carrier
    Animator* CarAnimator() const override;

    void Reflect(FieldVisitor& v) override;

private:
    void FollowWithCamera(int playerIndex);
    void SetDoorPadsShown(bool shown);
    void AfterStop();
    Routine StopReleaseRoutine(Handle<CarStopPoint> stop);

    // How far the character stood above the car's base when it got in, so it
    // gets out on the ground rather than at the height of the driver's seat.
    float boardingHeight_ = 0;
};

}  // namespace tt
