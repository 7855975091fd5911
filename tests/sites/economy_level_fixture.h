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

#include "core/game_controller.h"
#include "core/game_manager.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"
#include "support/level_on_save.h"

namespace tt {

class EconomyLevelTest : public testsupport::LevelOnSaveTest {
protected:
    EconomyLevelTest() : LevelOnSaveTest("economy") {}

    void SetUp() override {
        LevelOnSaveTest::SetUp();
        Open();
    }

    // A new engine on the save file with the level loaded; `before` runs
    // between the load and the first frame (every Start runs in that frame).
    void Open(const std::function<void()>& before = {}) {
        OpenLevel(std::string(THUMBTOWN_SOURCE_DIR) + "/" + levelDir_ + levelFile_, before);
    }
    void Restart(const std::function<void()>& before = {}) { Open(before); }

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
};

}  // namespace tt
