// The default level played by the autopilot, restarted on the same save; and
// every level file of levels/ loading and running without a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bot/autopilot.h"
#include "app/game_types.h"
#include "core/game_manager.h"
#include "guidance/tutorial_controller.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "sites/construction.h"
#include "sites/exchange_building.h"
#include "support/game_levels.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// Holds three tests on one fixture, which registers the types, clears the log and reads the level
// list. The first plays with the autopilot, takes a Progress snapshot with Read(), restarts on the
// same save and compares a second snapshot field by field. The second runs the headless program
// through a shell and checks the order of its printed lines. The third loads each level file into
// an engine of its own and steps it. The first and third also demand a log without warnings, so
// the log has to start empty.
const std::string kLevels = std::string(THUMBTOWN_SOURCE_DIR) + "/levels";

constexpr double kFirstSiteBound = 240;     // game seconds; the tuning aims at about 120
constexpr double kFirstUpgradeBound = 360;  // about 200 with the tuning of the level

// Joins the log lines of at least this level, each led by its level name, to explain a failed
// warning count.
std::string LogText(LogLevel atLeast) {
    std::string s;
    for (const LogLine& l : log::Lines())
        if (l.level >= atLeast) s += std::string(log::LevelName(l.level)) + ": " + l.text + "\n";
    return s;
}

// Everything that a restart must bring back, read straight from the game.
struct Progress {
    int money = 0;
    int pile = 0;
    // Stays -1 when there is no tutorial controller, which keeps that case apart from step 0.
    int tutorialStep = -1;
    std::vector<std::string> sites;  // "name: paid/price, built or not" per site
    std::vector<int> upgradeLevels;
    float speed = 0;  // the walking speed the upgrades give (without a running speed-up)
    int capacity = 0;
};

// Without a GameManager the snapshot keeps its defaults. Sites are listed in the order the scene
// gives them and later compared as whole lists, so both runs must yield the same order.
Progress Read(Engine& engine) {
    Progress p;
    GameManager* gm = GameManager::instance.get();
    if (!gm) return p;
    p.money = gm->resourcesManager.moneyCount;
    p.capacity = gm->resourcesManager.resourceCapacity;
    p.speed = gm->movementManager.defaultSpeed;
    for (const UpgradeStats& u : gm->upgradeStats) p.upgradeLevels.push_back(u.upgradeIndex);
    if (TutorialController* tutorial = TutorialController::instance.get())
        p.tutorialStep = tutorial->activeTutorialIndex;
    std::vector<Construction*> sites;
    std::vector<ExchangeBuilding*> exchanges;
    for (const auto& root : engine.scene().roots()) {
        root->GetComponentsInChildren(sites, true);
        root->GetComponentsInChildren(exchanges, true);
    }
    for (Construction* site : sites) {
        // Built means that the finished object exists and is itself switched on, whatever its
        // parents' state. A site with 30 of 50 paid reads "name: 30/50, not built".
        const bool built = site->builtObject && site->builtObject->activeSelf();
        p.sites.push_back(site->islandName + ": " + std::to_string(site->constructionHaveItems) +
                          "/" + std::to_string(site->constructionPrice) +
                          (built ? ", built" : ", not built"));
    }
    // One sum over all exchanges, so money shifted from one pile to another would not show.
    for (ExchangeBuilding* exchange : exchanges) p.pile += exchange->pileCount();
    return p;
}

class IslandTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        // The log is shared by the whole process, so warnings left by an earlier test would fail
        // the counts here.
        log::Clear();
        dir_ = testsupport::FreshTestFolder("thumbtown_island");
        list_ = LoadLevelList(kLevels + "/levels.json");
        // A fatal failure in SetUp makes GoogleTest skip the test body, though TearDown still
        // runs.
        ASSERT_TRUE(list_.ok) << list_.error;
    }

    // Drops the engine before its save folder; after a failure the folder stays for inspection.
    void TearDown() override {
        engine_.reset();
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // A fresh engine on the test's save file, with the default level running.
    void Start() {
        engine_.reset();  // closes the previous store first
        engine_ = std::make_unique<Engine>();
        ASSERT_TRUE(testsupport::StartGameOnSave(*engine_, dir_ / "save.sqlite"));
    }

    fs::path dir_;
    LevelList list_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(IslandTest, the_bot_builds_a_site_and_buys_an_upgrade_and_a_restart_restores_it_all) {
    Start();
    bot::Autopilot pilot(*engine_);
    // One loop serves both goals, so it runs to the larger limit, 360 seconds. A site built at 300
    // would end up inside the loop's limit but still fail its own check of 240 below.
    const double bound = std::max(kFirstSiteBound, kFirstUpgradeBound);
    auto upgraded = [&] { return pilot.TimeOf("upgrade ") >= 0; };
    while (engine_->time().time() < bound && !(pilot.TimeOf("built site") >= 0 && upgraded())) {
        pilot.Tick();
        engine_->Step();
    }
    const double site = pilot.TimeOf("built site");
    const double upgrade = pilot.TimeOf("upgrade ");
    ASSERT_GE(site, 0) << "no site built in " << bound << " s; doing: " << pilot.activity();
    ASSERT_GE(upgrade, 0) << "no upgrade bought in " << bound << " s; doing: " << pilot.activity();
    EXPECT_LE(site, kFirstSiteBound);
    EXPECT_LE(upgrade, kFirstUpgradeBound);
    EXPECT_GE(pilot.TimeOf("picked the"), 0);

    // Play on to a quiet moment with money waiting on the pile: the bot is off
    // gathering and nothing has moved for a second.
    Progress before;
    // Counts quiet frames in a row: a change of money or pile, an empty pile, a running pick-up or
    // another activity sets it back to 0, even from 59. The search gives up after 60 * 120 = 7200
    // frames.
    int quietFrames = 0;
    for (int frame = 0; frame < 60 * 120 && quietFrames < 60; ++frame) {
        pilot.Tick();
        engine_->Step();
        const Progress now = Read(*engine_);
        const bool same = now.money == before.money && now.pile == before.pile;
        const bool gathering = pilot.activity().starts_with("gathering");
        quietFrames = same && gathering && now.pile > 0 && !pilot.lastView().pickUpRunning
                          ? quietFrames + 1
                          : 0;
        // When the loop ends this is the state of the last frame played, and nothing steps the
        // engine again before the restart, so it is exactly what the save must bring back.
        before = now;
    }
    ASSERT_EQ(quietFrames, 60) << "no quiet moment with money on the pile";
    // With an empty pile the later comparison would be 0 against 0 and prove nothing; the tutorial
    // and upgrade checks below guard their comparisons in the same way.
    ASSERT_GT(before.pile, 0);
    ASSERT_GE(before.tutorialStep, 1);  // the first site completes step 0
    ASSERT_TRUE(std::any_of(before.upgradeLevels.begin(), before.upgradeLevels.end(),
                            [](int level) { return level >= 0; }));
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << LogText(LogLevel::Warning);

    // Destroys the engine that the first pilot refers to, which is why a new pilot is made for the
    // checks after it.
    Start();
    engine_->StepFrames(3);
    const Progress after = Read(*engine_);
    EXPECT_EQ(after.money, before.money);
    EXPECT_EQ(after.pile, before.pile);
    EXPECT_EQ(after.sites, before.sites);
    EXPECT_EQ(after.upgradeLevels, before.upgradeLevels);
    // Compared with a tolerance of a few rounding steps, as the speed is a float.
    EXPECT_FLOAT_EQ(after.speed, before.speed);
    EXPECT_EQ(after.capacity, before.capacity);
    EXPECT_EQ(after.tutorialStep, before.tutorialStep);
    // The character is back too: no choice screen at the second start.
    bot::Autopilot again(*engine_);
    // One tick, one step and another tick, so that the view checked below comes from a frame the
    // engine has already advanced.
    again.Tick();
    engine_->Step();
    again.Tick();
    EXPECT_FALSE(again.lastView().choosing);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << LogText(LogLevel::Warning);
}

TEST_F(IslandTest, the_headless_runner_with_bot_prints_the_milestones_then_a_summary) {
    // Runs inside the test folder so that files written to the working directory land there. The
    // quotes keep paths with spaces whole, and 2>&1 puts error output into the same text for the
    // failure messages.
    const std::string command =
        "cd '" + dir_.string() +
        "' && '" THUMBTOWN_BINARY_DIR
        "/src/app/thumbtown-headless' --memory-store --bot-seconds 180 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // Reads until fread returns 0 at the end of the output; closing the pipe earlier could cut the
    // program off while it still writes.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // pclose gives a wait status, not the bare exit code: 0 is a normal exit with code 0, while
    // exit code 1 would arrive as 256.
    ASSERT_EQ(pclose(pipe), 0) << out;
    const size_t picked = out.find("bot: [");
    const size_t built = out.find("] built site \"Workshop\"");
    const size_t summary = out.find("summary: after 180.0 s: money ");
    ASSERT_NE(picked, std::string::npos) << out;
    ASSERT_NE(built, std::string::npos) << out;
    ASSERT_NE(summary, std::string::npos) << out;
    // Positions in the text stand for order in time, as the lines are printed one after another.
    EXPECT_LT(picked, built);
    EXPECT_LT(built, summary);
    // The search starts at the summary so that an earlier line with the same words cannot satisfy
    // it.
    EXPECT_NE(out.find("sites built 1/4", summary), std::string::npos) << out;
    EXPECT_NE(out.find("tutorial step 1", summary), std::string::npos) << out;
}

TEST_F(IslandTest, every_level_file_loads_and_runs_without_an_error_or_a_warning) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kLevels))
        if (entry.path().extension() == ".json" && entry.path().filename() != "levels.json")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same sequence on each run.
    std::sort(files.begin(), files.end());
    // Keeps the loop from passing without having loaded anything.
    ASSERT_GE(files.size(), 2u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Cleared for each file, so a warning is reported under the file that caused it.
        log::Clear();
        Engine engine;
        // The level list is handed to the engine so that a level which moves on to another, as the
        // splash does, can load it.
        engine.SetLevelLoader(MakeLevelLoader(list_));
        LevelLoadResult loaded = LoadLevelFile(engine, file.string());
        ASSERT_TRUE(loaded.ok) << loaded.error;
        // Long enough for the splash to hand over and the game level to settle.
        engine.StepFrames(150);
        EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << LogText(LogLevel::Warning);
    }
}

}  // namespace
}  // namespace tt
