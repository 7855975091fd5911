// Every row of the save key table is written at least once when the autopilot
// plays the default level from a new save to the end (both islands), on a real
// SQLite save file; the rows it cannot write are listed here, each with why.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/bot/autopilot.h"
#include "core/save_keys.h"
#include "platform/scene/engine.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "support/game_levels.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr double kBound = 3600;  // game seconds; the whole game takes about 1600

// The rows that no play of this level writes, and why.
const std::map<SaveKey, std::string> kNotWrittenByPlay = {
    {SaveKey::LoopCountStep1, "only read: nothing in the game raises the loop counts"},
    {SaveKey::LoopCountStep2, "only read: nothing in the game raises the loop counts"},
    {SaveKey::UnlockLevelIndex, "only read: nothing in the game writes it"},
    {SaveKey::SiteUnlocked, "no site of this level is unlocked by another"},
    {SaveKey::MoneyCountExchange,
     "an older save's pile: with two markets each keeps its pile under its own name"},
    {SaveKey::PlayerPosition, "written by the browser build only"},
    // The settings are written by the pause menu's settings page of the window
    // and the browser; the game level itself has no control for them (its HUD
    // vibration switch is kept hidden), so headless play cannot reach them.
    {SaveKey::HapticsEnabled, "written by the settings page"},
    {SaveKey::DeveloperMode, "written by the settings page or --dev"},
    {SaveKey::SettingsMusicVolume, "written by the settings page"},
    {SaveKey::SettingsSoundVolume, "written by the settings page"},
    {SaveKey::SettingsVibrationGap, "written by the settings page"},
    {SaveKey::SettingsJoystickSide, "written by the settings page"},
    {SaveKey::SettingsJoystickDeadZone, "written by the settings page"},
    {SaveKey::SettingsJoystickSensitivity, "written by the settings page"},
    {SaveKey::SettingsJoystickFloating, "written by the settings page"},
    {SaveKey::SettingsReduceMotion, "written by the settings page"},
    {SaveKey::SettingsBatterySaver, "written by the settings page"},
    {SaveKey::SettingsTextSize, "written by the settings page"},
};

// The row's pattern as a whole-key expression: each braced part is some text.
std::regex PatternOf(std::string_view pattern) {
    std::string out = "^";
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            const size_t end = pattern.find('}', i);
            out += ".+";
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        if (std::string_view("\\^$.|?*+()[]{}").find(pattern[i]) != std::string_view::npos)
            out += '\\';
        out += pattern[i++];
    }
    return std::regex(out + "$");
}

TEST(SaveKeyCoverage, the_bots_whole_game_writes_every_row_of_the_key_table_but_the_listed_ones) {
#ifdef THUMBTOWN_SANITIZED_BUILD
    GTEST_SKIP() << "the whole game takes minutes under the sanitizers; the bot tests run there";
#endif
    const fs::path dir = testsupport::FreshTestFolder("thumbtown_key_coverage");
    std::vector<StoreEntry> entries;
    {
        Engine engine;
        ASSERT_TRUE(testsupport::StartGameOnSave(engine, dir / "save.sqlite"));
        bot::Autopilot pilot(engine);
        while (engine.time().time() < kBound && !pilot.finished()) {
            pilot.Tick();
            engine.Step();
        }
        ASSERT_TRUE(pilot.finished()) << "still " << pilot.activity();
    }
    {
        // What reached the file, read back by a store of its own.
        StoreOpenResult reopened = OpenSqliteStore((dir / "save.sqlite").string());
        ASSERT_TRUE(reopened.error.empty()) << reopened.error;
        entries = reopened.store->Entries();
    }
    std::string unwritten, writtenAfterAll;
    for (const SaveKeyRule& row : kSaveKeyTable) {
        const std::regex pattern = PatternOf(row.pattern);
        bool written = false;
        for (const StoreEntry& e : entries)
            if (std::regex_match(e.key, pattern)) written = true;
        const bool listed = kNotWrittenByPlay.contains(row.id);
        if (!written && !listed) unwritten += "\n  " + std::string(row.pattern);
        if (written && listed) writtenAfterAll += "\n  " + std::string(row.pattern);
    }
    EXPECT_TRUE(unwritten.empty()) << "rows the play never wrote:" << unwritten;
    // A listed row that the play does write no longer needs its excuse.
    EXPECT_TRUE(writtenAfterAll.empty()) << "listed rows that were written:" << writtenAfterAll;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
