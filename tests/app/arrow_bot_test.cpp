// The autopilot on the default level, watching the player's arrow where the
// tutorial itself has nothing to show: after the tenant choice hides the
// active point, and while the later steps wait with no point at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/bot/autopilot.h"
#include "camera/indicator.h"
#include "guidance/tutorial_controller.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"
#include "support/game_levels.h"
#include "support/save_dump.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

TEST(ArrowBotTest, the_arrow_keeps_a_goal_from_the_tenant_choice_to_the_end_of_the_tutorial) {
    const fs::path dir = testsupport::FreshTestFolder("thumbtown_arrow_bot");
    auto engine = std::make_unique<Engine>();
    // From the first house's furniture choice: the steps before it have points of their own.
    int rows = 0;
    ASSERT_TRUE(
        testsupport::StartGameOnSave(*engine, dir / "save.sqlite", [&](KeyValueStore& store) {
            rows = testsupport::LoadSaveDump(std::string(THUMBTOWN_SOURCE_DIR) +
                                                 "/tests/app/fixtures/first_house_furnishing.sql",
                                             store);
        }));
    ASSERT_GT(rows, 50);

    bot::Autopilot pilot(*engine);
    double lastWithTarget = -1;
    double longestGap = 0;
    double gapStart = -1;
    int framesWatched = 0;
    while (engine->time().time() < 1800) {
        pilot.Tick();
        engine->Step();
        const TutorialController* tutorial = TutorialController::instance.get();
        const PlayerController* player = PlayerController::instance.get();
        ASSERT_TRUE(tutorial && player);
        const int step = tutorial->activeTutorialIndex;
        if (step >= 20) break;
        if (step < 17) continue;
        const double now = engine->time().time();
        ++framesWatched;
        const Indicator* arrow = player->tutorialIndicator.get();
        ASSERT_NE(arrow, nullptr);
        if (arrow->target && arrow->target->activeInHierarchy()) {
            if (lastWithTarget >= 0 && now - lastWithTarget > longestGap) {
                longestGap = now - lastWithTarget;
                gapStart = lastWithTarget;
            }
            lastWithTarget = now;
        } else if (lastWithTarget < 0) {
            lastWithTarget = now;
        }
    }
    ASSERT_GE(TutorialController::instance->activeTutorialIndex, 20) << pilot.activity();
    if (lastWithTarget >= 0 && engine->time().time() - lastWithTarget > longestGap) {
        longestGap = engine->time().time() - lastWithTarget;
        gapStart = lastWithTarget;
    }
    ASSERT_GT(framesWatched, 0);
    // A goal is looked for every ten frames, and while a panel holds the
    // character there may be none for a moment; never for a stretch of play
    // (the longest gap is a fifth of a second with this level).
    EXPECT_LT(longestGap, 2) << "no target from " << gapStart << " s";
    engine.reset();
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
