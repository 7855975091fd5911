// The autopilot, at its own pace and at a person's, furnishes the first house
// of the default level from a save in which the plot's site is paid and the
// tutorial waits at the plot: the workshop, cart, furniture, finished-house and
// tenant steps all come in order on that first house, not on the storey above.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/bot/autopilot.h"
#include "guidance/tutorial_controller.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "support/game_levels.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr double kBound = 600;  // game seconds; about 100 at the bot's pace, 160 at a person's

struct Pace {
    const char* name;
    bot::AutopilotOptions options;
};

void PrintTo(const Pace& pace, std::ostream* os) {
    *os << pace.name;
}

class FirstHouseStepsBotTest : public ::testing::TestWithParam<Pace> {};

TEST_P(FirstHouseStepsBotTest, the_furniture_and_tenant_steps_come_in_order_on_the_first_house) {
    const fs::path dir = testsupport::FreshTestFolder("thumbtown_first_house_steps");
    {
        Engine engine;
        ASSERT_TRUE(
            testsupport::StartGameOnSave(engine, dir / "save.sqlite", [](KeyValueStore& store) {
                testsupport::SeedFirstSitesPaid(store);
                store.SetInt("moneyCount", 40);  // short of money: only the boxes the house needs
            }));

        bot::Autopilot pilot(engine, GetParam().options);
        const auto rented = [&] { return pilot.TimeOf("tutorial step 17") >= 0; };
        while (engine.time().time() < kBound && !rented()) {
            pilot.Tick();
            engine.Step();
        }
        ASSERT_TRUE(rented()) << "stuck at step "
                              << TutorialController::instance->activeTutorialIndex
                              << "; doing: " << pilot.activity();
        // Each step is reached after the one before it, and the cart's boxes
        // (12, 13) and the furniture (14) before the house counts as finished.
        const double finished = pilot.TimeOf("plot Block1Storey1: house finished");
        ASSERT_GE(finished, 0);
        double last = 0;
        for (int step = 12; step <= 17; ++step) {
            const double at = pilot.TimeOf("tutorial step " + std::to_string(step));
            ASSERT_GE(at, 0) << "step " << step << " never reached";
            EXPECT_GE(at, last) << "step " << step;
            if (step <= 14) {
                EXPECT_LE(at, finished) << "step " << step << " after the house";
            }
            last = at;
        }
        // The tenant step is done before anything of the storey above.
        const double above = pilot.TimeOf("plot Block1Storey2:");
        EXPECT_TRUE(above < 0 || above >= last) << "storey 2 at " << above << " s";
        EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Paces, FirstHouseStepsBotTest,
                         ::testing::Values(Pace{"bot", bot::AutopilotOptions{}},
                                           Pace{"person", bot::AutopilotOptions::Human()}),
                         [](const ::testing::TestParamInfo<Pace>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace tt
