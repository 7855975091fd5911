// The level's one camera manager: which carrier camera is live, queued shots
// of fixed places with the shared common camera, and shakes. Others reach it
// through OrbicamController::instance.
//
// Only two priorities are used: 1 for the camera that must be live, 0 for the
// others. Shots wait in real time (the game speed does not change them);
// shakes in game time.
#pragma once

#include <vector>

#include "camera/camera_helper.h"
#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CameraController;
class VirtualCamera;

class OrbicamController : public ComponentOf<OrbicamController> {
public:
    TT_COMPONENT(OrbicamController);

    static inline Handle<OrbicamController> instance;  // set in Awake

    Handle<CameraController> cameraController;        // the follow component
    Handle<SceneObject> camsHolder;                   // parent of every main camera after start
    CameraHelper activeCameraHelper;                  // the main helper in use
    CameraHelper commonCameraHelper;                  // the shared camera for shots of places
    std::vector<CameraHelper> mainCameraHelpersList;  // one per carrier, by player index
    std::vector<Handle<SceneObject>> targetesList;  // places still to be shown, first in first out
    bool camTransitionInProgress = false;           // a queued run of shots is playing

    void Awake() override;
    void Start() override;  // measures the offsets and follows the first helper
    void OnDestroy() override;

    // The main helper of carrier `index`, or null with a warning naming the
    // index when the list has no such entry. Points into the list: do not keep it.
    const CameraHelper* MainCameraHelper(int index) const;

    void SetUpOffsets();  // every main helper: camera under camsHolder, offset measured
    // Makes `_targetCameraHelper` the active helper and its camera the live main one.
    void ChangeCameraBetweenCameraHelpers(const CameraHelper& _targetCameraHelper);
    // Queues a shot of `target`'s pose held for `transitionSeconds` (real time);
    // a shot queued while a run plays keeps the running call's hold time.
    void CameraTransitionToCommonCMHelper(SceneObject* target, float transitionSeconds);
    // A shot of a place holds the screen: the carrier is out of sight, so its
    // steering waits (the blend back counts as seen again).
    bool ShowingShot() const;
    // After `_waitSeconds` of real time: the common camera at `target`'s pose, live.
    void ChangeCameraToCommonTarget(SceneObject* target, float _waitSeconds);
    // After `_waitSeconds` of real time: the active helper's camera live again.
    void RemoveCameraFromTarget(float _waitSeconds);
    // Shakes `shakerCam` with `shakeAmplitude` for one game second, after
    // `shakeAfterScs` game seconds.
    void StartShake(VirtualCamera* shakerCam, float shakeAmplitude, float shakeAfterScs);
    void StartShakeOf(SceneObject* shakerCam, float shakeAmplitude,
                      float shakeAfterScs);  // level data: the camera's object
    Routine ShakeRoutine(Handle<VirtualCamera> shakerCam, float shakeAmplitude,
                         float shakeAfterScs);

    void Reflect(FieldVisitor& v) override;

private:
    Routine CameraTransition(float transitionSeconds);
    Routine ChangeCameraFromTargetRoutine(Handle<SceneObject> target, float waitSeconds);
    Routine RemoveCameraFromTargetRoutine(float waitSeconds);
    void SetMainPriorities(VirtualCamera* live);  // 1 for `live`, 0 for every other

    RoutineHandle transition_;
    double shotEndsAt_ = -1;  // real seconds; a time, not a flag, so a cut-off run frees the input
};

}  // namespace tt
