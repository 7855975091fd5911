// The engine: owns the scene and every platform service, and runs one frame
// in the fixed order of docs/architecture.md ("One frame").
#pragma once

#include <functional>
#include <memory>

#include "platform/base/random.h"
#include "platform/base/time.h"

namespace tt {

class Scene;
class RoutineScheduler;
class TweenManager;
class Input;
class PhysicsWorld;
class AnimationSystem;
class CameraRig;
class UiSystem;
class KeyValueStore;
struct Devices;

struct EngineConfig {
    uint64_t randomSeed = 12345;
    float fixedStep = 1.0f / 60.0f;  // what Step() without an argument advances
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose services the game's static facades reach. The most
    // recently constructed engine, or the one that is running a frame.
    static Engine* Current();
    void MakeCurrent();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }
    Input& input() { return *input_; }
    PhysicsWorld& physics() { return *physics_; }
    AnimationSystem& animation() { return *animation_; }
    CameraRig& cameraRig() { return *cameraRig_; }
    UiSystem& ui() { return *ui_; }
    Devices& devices() { return *devices_; }
    KeyValueStore& store() { return *store_; }
    void SetStore(std::unique_ptr<KeyValueStore> store);  // replaces the in-memory default
    void SetDevices(std::unique_ptr<Devices> devices);    // replaces the recording default

    // One frame of `realDeltaSeconds` of real time (the fixed step by default).
    void Step(float realDeltaSeconds);
    void Step() { Step(config_.fixedStep); }
    void StepFrames(int frames);
    float fixedStep() const { return config_.fixedStep; }

    // Drawing, between LateUpdate and the end-of-frame routines; optional.
    void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }

    // Level loading by index, carried out at the end of the frame. The loader
    // is set by whoever knows the level list (the executables, the tests).
    using LevelLoader = std::function<bool(Engine&, int index)>;
    void SetLevelLoader(LevelLoader loader) { levelLoader_ = std::move(loader); }
    void LoadLevel(int index) { pendingLevel_ = index; }
    bool LoadLevelNow(int index);  // outside a frame: tears down and loads at once
    int currentLevel() const { return currentLevel_; }

    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

private:
    EngineConfig config_;
    Time time_;
    Random random_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<CameraRig> cameraRig_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<Devices> devices_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<Scene> scene_;
    std::function<void()> render_;
    LevelLoader levelLoader_;
    int pendingLevel_ = -1;
    int currentLevel_ = -1;
    bool quitRequested_ = false;
};

}  // namespace tt
