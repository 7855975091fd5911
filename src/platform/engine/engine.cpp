/*
 * Owns the game's systems and drives them through one frame at a time. Step runs them in a fixed
 * order, each working on what the earlier ones left, and puts off a requested level change until
 * the frame is over. The current engine and the current routine scheduler are global and are
 * switched together by MakeCurrent.
 */
#include "platform/scene/engine.h"

#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/camera/camera_rig.h"
#include "platform/devices/devices.h"
#include "platform/physics/physics.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"
#include "platform/ui/keep_on_screen.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine(EngineConfig config)
    : config_(config),
      random_(config.randomSeed),
      routines_(std::make_unique<RoutineScheduler>(time_)),
      tweens_(std::make_unique<TweenManager>()),
      input_(std::make_unique<Input>()),
      physics_(std::make_unique<PhysicsWorld>()),
      animation_(std::make_unique<AnimationSystem>()),
      cameraRig_(std::make_unique<CameraRig>()),
      ui_(std::make_unique<UiSystem>()),
      devices_(MakeRecordingDevices()),
      store_(MakeMemoryStore()) {
    // The scene is made last, when the other systems exist and Engine::Current already gives this
    // engine.
    MakeCurrent();
    scene_ = std::make_unique<Scene>(*this);
}

// Routines are stopped while the scene still exists; the scene then goes before the tweens and the
// scheduler, so its teardown can still reach both.
Engine::~Engine() {
    MakeCurrent();
    routines_->StopAll();
    scene_.reset();
    tweens_.reset();
    routines_.reset();
    if (gCurrent == this) gCurrent = nullptr;
    RoutineScheduler::SetCurrent(nullptr);
}

Engine* Engine::Current() {
    return gCurrent;
}

void Engine::MakeCurrent() {
    gCurrent = this;
    RoutineScheduler::SetCurrent(routines_.get());
}

// Null is ignored, so there is always a store; SetDevices keeps the same rule.
void Engine::SetStore(std::unique_ptr<KeyValueStore> store) {
    if (store) store_ = std::move(store);
}

void Engine::SetDevices(std::unique_ptr<Devices> devices) {
    if (devices) devices_ = std::move(devices);
}

void Engine::Step(float realDeltaSeconds) {
    MakeCurrent();
    time_.BeginFrame(realDeltaSeconds);
    const float dt = time_.deltaTime();
    devices_->Advance(time_.unscaledDeltaTime());  // sounds play in real time
    input_->BeginFrame();                          // 1. input
    ui_->ProcessInput(*input_, scene());
    physics_->Step(scene(), dt);     // 2. physics and trigger calls
    scene_->RunStarts();             // 3. Start
    scene_->RunUpdates();            // 4. Update
    routines_->ResumeAfterUpdate();  // 5. routines
    tweens_->Advance(dt);            // 6. tweens
    animation_->Step(dt);
    scene_->RunLateUpdates();  // 7. LateUpdate
    cameraRig_->Step(time_.deltaTime(), time_.unscaledDeltaTime());
    // World labels that keep on screen are placed where the camera now is.
    KeepWorldCanvasesOnScreen(*ui_, scene(), input_->screenSize());
    if (render_) render_();         // 8. render
    routines_->ResumeEndOfFrame();  // 9. end-of-frame routines
    scene_->FlushDestroyed();       // 10. deferred destruction
    input_->EndFrame();
    // Negative means no request, as 0 is a valid level. The request is cleared before loading, so
    // one made by the loader itself survives and is served at the end of the next Step.
    if (pendingLevel_ >= 0) {
        int index = pendingLevel_;
        pendingLevel_ = -1;
        LoadLevelNow(index);
    }
}

void Engine::StepFrames(int frames) {
    // A quit request lets the running frame finish and prevents the next.
    for (int i = 0; i < frames && !quitRequested_; ++i) Step();
}

// Without a loader the old level stays untouched. Once past that check it is destroyed first, so a
// failed load leaves it gone while currentLevel_ keeps its old index.
bool Engine::LoadLevelNow(int index) {
    if (!levelLoader_) {
        log::Error("No level loader is set; level " + std::to_string(index) + " cannot load.");
        return false;
    }
    scene_->DestroyAll();
    // Has to follow DestroyAll, which is what makes the old level's tween targets dead.
    tweens_->KillAllWithDeadTargets();
    bool ok = levelLoader_(*this, index);
    if (ok) currentLevel_ = index;
    return ok;
}

}  // namespace tt
