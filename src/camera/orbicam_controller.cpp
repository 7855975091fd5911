/*
 * Chooses the live virtual camera by writing priorities and runs the queued shots and shakes.
 * Start measures the helpers' offsets, then hands the first helper to the CameraController. Shots
 * go through targetesList: one CameraTransition run takes the places front to back, moves the
 * common camera to each, then gives the view back to activeCameraHelper, which the shots
 * themselves leave unchanged for that purpose. Shakes are separate routines that write only the
 * noise gain, so they do not disturb the priorities.
 */
#include "camera/orbicam_controller.h"

#include <string>

#include "camera/camera_controller.h"
#include "core/settings.h"
#include "platform/base/log.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

void OrbicamController::Awake() {
    instance = this;
}

void OrbicamController::OnDestroy() {
    // Another manager may already have taken the slot in its own Awake; clearing it
    // unconditionally would leave that one unreachable.
    if (instance.get() == this) instance.reset();
}

void OrbicamController::Start() {
    // Must come before the helper is copied below, or the copy passed to SetTargetChar would lack
    // the measured offset.
    SetUpOffsets();
    // Incomplete camera data leaves the view where the level put it rather
    // than following something that is not there.
    if (mainCameraHelpersList.empty()) {
        log::Warning("OrbicamController on " + object().path() +
                     ": mainCameraHelpersList is empty; the camera stays where it is");
        return;
    }
    if (!cameraController) {
        log::Warning("OrbicamController on " + object().path() +
                     ": no cameraController; the camera stays where it is");
        return;
    }
    const int first = cameraController->firstCameraHelperIndex;
    if (first < 0 || first >= static_cast<int>(mainCameraHelpersList.size())) {
        log::Warning("OrbicamController on " + object().path() + ": firstCameraHelperIndex " +
                     std::to_string(first) + " is outside mainCameraHelpersList (" +
                     std::to_string(mainCameraHelpersList.size()) +
                     " entries); the camera stays where it is");
        return;
    }
    // A copy: following may change the active helper, which is a copy too.
    const CameraHelper helper = mainCameraHelpersList[static_cast<size_t>(first)];
    cameraController->SetTargetChar(helper);
}

const CameraHelper* OrbicamController::MainCameraHelper(int index) const {
    // The size is cast to int so that a negative index compares as negative; a list of 3 accepts 0
    // to 2.
    if (index < 0 || index >= static_cast<int>(mainCameraHelpersList.size())) {
        log::Warning("OrbicamController on " + object().path() + ": no camera helper " +
                     std::to_string(index) + " in mainCameraHelpersList (" +
                     std::to_string(mainCameraHelpersList.size()) + " entries)");
        return nullptr;
    }
    return &mainCameraHelpersList[static_cast<size_t>(index)];
}

void OrbicamController::SetUpOffsets() {
    for (size_t i = 0; i < mainCameraHelpersList.size(); ++i) {
        CameraHelper& helper = mainCameraHelpersList[i];
        if (!helper.complete()) {
            log::Warning("OrbicamController on " + object().path() + ": mainCameraHelpersList[" +
                         std::to_string(i) + "] has no target or no virtual camera");
            continue;
        }
        SceneObject& cam = helper.virtualCam->object();
        if (camsHolder) cam.SetParent(camsHolder.get(), true);
        // Read after the reparenting, as camera minus target: a camera at (2, 8, -3) with its
        // target at (2, 0, 3) gives (0, 8, -6). Incomplete helpers are skipped above and keep the
        // offset they had.
        helper.offset = cam.position() - helper.target->position();
    }
}

// With a null `live`, the main cameras all end at 0. The live camera is raised separately after
// the loop, so it need not belong to the list.
void OrbicamController::SetMainPriorities(VirtualCamera* live) {
    for (CameraHelper& helper : mainCameraHelpersList)
        if (helper.virtualCam && helper.virtualCam.get() != live) helper.virtualCam->priority = 0;
    if (live) live->priority = 1;
}

void OrbicamController::ChangeCameraBetweenCameraHelpers(const CameraHelper& _targetCameraHelper) {
    // Stored before the camera check, so a helper without a camera still becomes the active one
    // while the priorities stay as they were.
    activeCameraHelper = _targetCameraHelper;
    if (!activeCameraHelper.virtualCam) {
        log::Warning("OrbicamController on " + object().path() +
                     ": the camera helper to switch to has no virtual camera");
        return;
    }
    // Helpers are told apart by their cameras: a camera shared by two helpers
    // stays live rather than being switched off by its twin.
    SetMainPriorities(activeCameraHelper.virtualCam.get());
}

void OrbicamController::CameraTransitionToCommonCMHelper(SceneObject* target,
                                                         float transitionSeconds) {
    if (!target) {
        log::Warning("OrbicamController on " + object().path() +
                     ": a camera shot was asked for without a place; ignored");
        return;
    }
    targetesList.emplace_back(target);
    // A run cut short (the manager's object was switched off mid-run) must
    // not keep the queue shut for good.
    if (camTransitionInProgress && transition_.isRunning()) return;
    camTransitionInProgress = true;
    transition_ = StartRoutine(CameraTransition(transitionSeconds));
}

bool OrbicamController::ShowingShot() const {
    // The flag alone is not enough: it stays true through the pause after each shot, when the
    // deadline has passed and steering is free again.
    return camTransitionInProgress && engine().time().realtime() < shotEndsAt_;
}

// Plays the queue until it is empty, with one real second between shots. Two places held for 2
// seconds show at 0 to 2 and 3 to 5, and the flag clears at about 6. A place added during the last
// pause is still picked up by the same run, because the queue is only tested after that pause.
Routine OrbicamController::CameraTransition(float transitionSeconds) {
    while (true) {
        // Places destroyed while they waited are passed over without a shot.
        while (!targetesList.empty() && !targetesList.front())
            targetesList.erase(targetesList.begin());
        if (targetesList.empty()) {
            camTransitionInProgress = false;
            co_return;
        }
        ChangeCameraToCommonTarget(targetesList.front().get(), 0);
        shotEndsAt_ = engine().time().realtime() + transitionSeconds;
        co_await WaitRealSeconds(transitionSeconds);
        RemoveCameraFromTarget(0);
        // The place on screen stays at the front while it is shown, and new requests join at the
        // back, so the front is the one to drop. The list is public and may have been emptied
        // during the wait, hence the test.
        if (!targetesList.empty()) targetesList.erase(targetesList.begin());
        co_await WaitRealSeconds(1);
    }
}

void OrbicamController::ChangeCameraToCommonTarget(SceneObject* target, float _waitSeconds) {
    StartRoutine(ChangeCameraFromTargetRoutine(target, _waitSeconds));
}

// Takes a handle rather than a pointer because the place may be destroyed during the wait; the
// test after it relies on that.
Routine OrbicamController::ChangeCameraFromTargetRoutine(Handle<SceneObject> target,
                                                         float waitSeconds) {
    co_await WaitRealSeconds(waitSeconds);
    if (!target) co_return;  // the place is gone: nothing to show
    if (!commonCameraHelper.virtualCam) {
        log::Warning("OrbicamController on " + object().path() +
                     ": commonCameraHelper has no virtual camera; the camera stays where it is");
        co_return;
    }
    SceneObject& cam = commonCameraHelper.virtualCam->object();
    cam.SetPosition(target->position());
    cam.SetRotation(target->rotation());
    commonCameraHelper.virtualCam->priority = 1;
    // The active helper's camera drops to 0 as well; activeCameraHelper still remembers which one
    // to raise afterwards.
    for (CameraHelper& helper : mainCameraHelpersList)
        if (helper.virtualCam) helper.virtualCam->priority = 0;
}

void OrbicamController::RemoveCameraFromTarget(float _waitSeconds) {
    StartRoutine(RemoveCameraFromTargetRoutine(_waitSeconds));
}

Routine OrbicamController::RemoveCameraFromTargetRoutine(float waitSeconds) {
    co_await WaitRealSeconds(waitSeconds);
    // Looked up after the wait, so if the carrier changed during the shot, the view returns to the
    // new carrier's camera.
    if (activeCameraHelper.virtualCam) activeCameraHelper.virtualCam->priority = 1;
    if (commonCameraHelper.virtualCam) commonCameraHelper.virtualCam->priority = 0;
}

void OrbicamController::StartShake(VirtualCamera* shakerCam, float shakeAmplitude,
                                   float shakeAfterScs) {
    StartRoutine(ShakeRoutine(shakerCam, shakeAmplitude, shakeAfterScs));
}

void OrbicamController::StartShakeOf(SceneObject* shakerCam, float shakeAmplitude,
                                     float shakeAfterScs) {
    VirtualCamera* cam = shakerCam ? shakerCam->GetComponent<VirtualCamera>() : nullptr;
    if (!cam) {
        log::Warning("OrbicamController on " + object().path() + ": " +
                     (shakerCam ? shakerCam->path() : std::string("(none)")) +
                     " has no virtual camera to shake");
        return;
    }
    StartShake(cam, shakeAmplitude, shakeAfterScs);
}

// The camera is held by handle and tested again after each wait, since it can disappear during the
// delay or the shake itself. The reduce motion setting is read when the shake begins, not when it
// is requested.
Routine OrbicamController::ShakeRoutine(Handle<VirtualCamera> shakerCam, float shakeAmplitude,
                                        float shakeAfterScs) {
    if (shakeAfterScs > 0) co_await WaitSeconds(shakeAfterScs);
    if (!shakerCam) {
        log::Warning("OrbicamController on " + object().path() +
                     ": the camera to shake is gone; no shake");
        co_return;
    }
    if (!shakerCam->noise.profile) {
        log::Warning("OrbicamController on " + object().path() + ": virtual camera " +
                     shakerCam->object().path() + " has no noise stage; it does not shake");
        co_return;
    }
    // Reduce motion: the shot still plays, the camera does not shake.
    shakerCam->noise.amplitudeGain = Settings::ReduceMotion() ? 0.0f : shakeAmplitude;
    co_await WaitSeconds(1);
    // Ends at zero, whatever gain the camera had before the shake.
    if (shakerCam) shakerCam->noise.amplitudeGain = 0;
}

void OrbicamController::Reflect(FieldVisitor& v) {
    Field(v, "cameraController", cameraController);
    Field(v, "camsHolder", camsHolder);
    Field(v, "activeCameraHelper", activeCameraHelper);
    Field(v, "commonCameraHelper", commonCameraHelper);
    Field(v, "mainCameraHelpersList", mainCameraHelpersList);
    Field(v, "targetesList", targetesList);
    Field(v, "camTransitionInProgress", camTransitionInProgress);
}

}  // namespace tt
