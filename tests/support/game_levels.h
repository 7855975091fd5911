// Starts the game's own level list in a test's engine the way a first start
// does: every type registered, the log cleared, the list read from levels/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/game_types.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace tt::testsupport {

// Loads level `index` of levels/levels.json now; the caller sets the store
// (and seeds it) before, so the level's first frame reads those values.
inline ::testing::AssertionResult StartGameLevel(Engine& engine, int index) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    log::Clear();
    const LevelList list = LoadLevelList(std::string(THUMBTOWN_SOURCE_DIR) + "/levels/levels.json");
    if (!list.ok) return ::testing::AssertionFailure() << "levels.json: " << list.error;
    engine.SetLevelLoader(MakeLevelLoader(list));
    if (!engine.LoadLevelNow(index)) {
        auto failure = ::testing::AssertionFailure() << "level " << index << " did not load";
        for (const LogLine& line : log::Lines())
            if (line.level >= LogLevel::Warning) failure << "\n  " << line.text;
        return failure;
    }
    return ::testing::AssertionSuccess();
}

// Opens the SQLite save file at `save`, as a player's game does, lets `seed`
// write to it first (a saved game to start from), and starts level `index`
// on it. Starting again on the same file is a restart.
inline ::testing::AssertionResult StartGameOnSave(
    Engine& engine, const std::filesystem::path& save,
    const std::function<void(KeyValueStore&)>& seed = {}, int index = 1) {
    StoreOpenResult opened = OpenSqliteStore(save.string());
    if (!opened.error.empty()) return ::testing::AssertionFailure() << save << ": " << opened.error;
    if (seed) seed(*opened.store);
    engine.SetStore(std::move(opened.store));
    return StartGameLevel(engine, index);
}

// The default level's first three sites paid and the tutorial waiting at the
// house plot, as after the first minutes of play.
inline void SeedFirstSitesPaid(KeyValueStore& store) {
    store.SetInt("WorkshopconstructionHaveItems0", 145);
    store.SetInt("BrickyardconstructionHaveItems0", 200);
    store.SetInt("PlotsconstructionHaveItems0", 450);
    store.SetInt("activeTutorialIndex", 1);
}

}  // namespace tt::testsupport
