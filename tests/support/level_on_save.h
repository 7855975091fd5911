// A level file played in-process on a real SQLite save in a folder of the
// test's own. OpenLevel() starts a new engine on the same save each time, so
// opening again is a player closing and reopening the game.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/game_types.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "support/test_folder.h"

namespace tt::testsupport {

class LevelOnSaveTest : public ::testing::Test {
protected:
    explicit LevelOnSaveTest(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        dir_ = FreshTestFolder(folderPrefix_);
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // A new engine on the save file with `levelFile` loaded; `before` runs
    // between the load and the first frame, in which every Start runs.
    void OpenLevel(const std::string& levelFile, const std::function<void()>& before) {
        engine_.reset();  // only one running game may hold the save
        engine_ = std::make_unique<Engine>();
        StoreOpenResult opened = OpenSqliteStore((dir_ / "save.sqlite").string());
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        engine_->SetStore(std::move(opened.store));
        const LevelLoadResult loaded = LoadLevelFile(*engine_, levelFile);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        if (before) before();
        engine_->Step();
    }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    KeyValueStore& store() { return engine_->store(); }
    SceneObject* Find(const std::string& path) {
        SceneObject* o = scene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }

    void StepSeconds(float seconds) {
        engine_->StepFrames(static_cast<int>(seconds / engine_->fixedStep() + 0.5f));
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

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;

private:
    std::string folderPrefix_;
};

}  // namespace tt::testsupport
