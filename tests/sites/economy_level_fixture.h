// The economy fixture level (tests/sites/fixtures/economy_level.json, or
// another level named by levelDir_ and levelFile_) played
// in-process on an SQLite save in a temporary directory: the walking character,
// the HUD with the upgrade panel, two construction sites (one locked), an
// exchange building with its two pads, an upgrade building with its pad, the
// tutorial, analytics and the camera rig. Restart() ends the engine and starts
// a new one on the same save file, as a player closing and reopening the game.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"
#include "support/test_folder.h"

namespace tt {

class EconomyLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        dir_ = testsupport::FreshTestFolder("economy");
        Open();
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // A new engine on the save file with the level loaded; `before` runs
    // between the load and the first frame (every Start runs in that frame).
    void Open(const std::function<void()>& before = {}) {
        engine_.reset();  // only one running game may hold the save
        engine_ = std::make_unique<Engine>();
        StoreOpenResult opened = OpenSqliteStore((dir_ / "save.sqlite").string());
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        engine_->SetStore(std::move(opened.store));
        const LevelLoadResult r = LoadLevelFile(
            *engine_, std::string(THUMBTOWN_SOURCE_DIR) + "/" + levelDir_ + levelFile_);
        ASSERT_TRUE(r.ok) << r.error;
        if (before) before();
        engine_->Step();
    }
    void Restart(const std::function<void()>& before = {}) { Open(before); }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    KeyValueStore& store() { return engine_->store(); }
    SceneObject* Find(const std::string& path) {
        SceneObject* o = scene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameManager& gm() { return *GameManager::instance; }
    ResourcesManager& ledger() { return gm().resourcesManager; }
    PlayerController& player() { return *PlayerController::instance; }
    SceneObject& playerObject() { return player().object(); }
    std::string TextOf(const std::string& path) {
        Text* t = Get<Text>(path);
        return t ? t->text : std::string("<no text>");
    }
    std::string HudMoney() { return TextOf("Canvas/InGamePanel/MoneyBox/Count"); }

    // Puts the character at `position` (on the ground) and lets physics see it.
    void Teleport(Vec3 position) {
        playerObject().SetPosition(position);
        engine_->Step();
    }
    void StandAway() { Teleport({0, 0, -10}); }
    void StepSeconds(float seconds) {
        const int frames = static_cast<int>(seconds / engine_->fixedStep() + 0.5f);
        engine_->StepFrames(frames);
    }
    // Steps frame by frame until `done` holds, at most `seconds`; answers whether it held.
    template <class F>
    bool StepUntil(F done, float seconds) {
        for (float t = 0; t < seconds; t += engine_->fixedStep()) {
            if (done()) return true;
            engine_->Step();
        }
        return done();
    }

    // Device calls as "device call name", for analytics, vibrations and particles.
    std::vector<std::string> DeviceCalls(const std::string& device) {
        std::vector<std::string> out;
        for (const DeviceEvent& e : engine_->devices().events)
            if (e.device == device) out.push_back(e.call + (e.name.empty() ? "" : " " + e.name));
        return out;
    }
    size_t CountCalls(const std::string& device, const std::string& call) {
        size_t n = 0;
        for (const std::string& c : DeviceCalls(device)) n += c == call;
        return n;
    }
    bool HasWarning(const std::string& part) const {
        for (const LogLine& l : log::Lines())
            if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) return true;
        return false;
    }

    // Vibrations of `milliseconds` (the named vibrations differ in length).
    size_t Vibrations(int milliseconds) {
        size_t n = 0;
        for (const DeviceEvent& e : engine_->devices().events)
            n += e.device == "vibration" && e.value == milliseconds;
        return n;
    }

    std::string levelFile_ = "economy_level.json";    // under levelDir_
    std::string levelDir_ = "tests/sites/fixtures/";  // from the source folder
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tt
