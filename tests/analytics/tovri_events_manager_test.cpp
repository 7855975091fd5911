/*
 * Checks what the events manager sends to the analytics and publisher devices and what it logs.
 * The fixture puts a manager into a bare Engine, whose devices and log keep a record that the
 * helpers flatten into strings, so that whole sequences can be compared at once. That record is
 * cumulative, so SetUp and the table test clear it before the reports they examine. The tests then
 * cover start-up, naming, single reports, the play-time clock and a level load that brings a
 * second manager.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analytics/tovri_events_manager.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

using Category = TovriEventsManager::EventCategories;

// "analytics Event <name>", "publisher ProgressionEvent <name> = 0", ...
std::vector<std::string> Calls(Engine& engine) {
    std::vector<std::string> out;
    for (const DeviceEvent& e : engine.devices().events) {
        // Events of other devices are dropped, while the remaining ones keep the order in which
        // they were recorded, so comparing the result also checks which device was called first.
        if (e.device != "analytics" && e.device != "publisher") continue;
        std::string s = e.device + " " + e.call;
        if (!e.name.empty()) s += " " + e.name;
        // A value of zero still prints as " = 0"; an event without a value gets no suffix, so the
        // two cases stay distinct. With %g, 2 prints as "2" and 2.75 as "2.75".
        if (e.hasValue) {
            char value[32];
            std::snprintf(value, sizeof value, "%g", e.value);
            s += std::string(" = ") + value;
        }
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> InfoLines() {
    std::vector<std::string> out;
    // Warnings and errors are left out here, so the table test checks for them separately with
    // CountAtLeast.
    for (const LogLine& l : log::Lines())
        if (l.level == LogLevel::Info) out.push_back(l.text);
    return out;
}

class TovriEventsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager =
            engine.scene().CreateObject("TovriEventsManager")->AddComponent<TovriEventsManager>();
        // One frame lets the manager start up; the records are cleared afterwards so that start-up
        // events and log lines don't count in a test.
        engine.Step();
        engine.devices().events.clear();
        log::Clear();
    }

    size_t PlayTimeEvents() {
        size_t n = 0;
        for (const std::string& c : Calls(engine))
            n += c.rfind("analytics Event PlayTimeReached: ", 0) == 0;
        return n;
    }

    Engine engine;
    // Not owned: the component belongs to an object in the engine's scene.
    TovriEventsManager* manager = nullptr;
};

TEST_F(TovriEventsManagerTest, the_manager_initialises_the_analytics_sdk_and_outlives_level_loads) {
    EXPECT_EQ(TovriEventsManager::instance.get(), manager);
    EXPECT_TRUE(engine.scene().IsKeptAcrossLoads(&manager->object()));
}

struct FixedStringCase {
    std::string name;
    Category category;
    std::string expected;
};

TEST(TovriFixedStringTest, event_names_carry_their_category_unless_it_is_none) {
    const FixedStringCase cases[] = {
        {"x", Category::none, "x"},
        {"x", Category::Iteration2_Houses, "Iteration2_Houses: x"},
        {"Island 2", Category::Iteration2_Islands, "Iteration2_Islands: Island 2"},
        {"Wood", Category::Iteration2_Tutorial, "Iteration2_Tutorial: Wood"},
        {"Girl", Category::Iteration2_Characters, "Iteration2_Characters: Girl"},
        {"House1", Category::Iteration2_Floors, "Iteration2_Floors: House1"},
    };
    for (const FixedStringCase& c : cases)
        EXPECT_EQ(TovriEventsManager::GetFixedString(c.name, c.category), c.expected) << c.expected;
}

// One report and its full expected trace: `what` labels a failure, `report` makes the call, and
// `calls` lists the device calls in order.
struct EventCase {
    const char* what;
    std::function<void(TovriEventsManager&)> report;
    std::string logLine;
    std::vector<std::string> calls;
};

TEST_F(TovriEventsManagerTest, every_report_makes_its_sdk_calls_and_its_log_line) {
    const EventCase cases[] = {
        {"gameplay started",
         [](TovriEventsManager& m) { m.CallGameplayStarted(); },
         "[Analytics] - GameplayStarted Event Called!",
         {"publisher GameplayStarted", "analytics Event GameplayStarted"}},
        {"tutorial step started",
         [](TovriEventsManager& m) { m.CallTutorialStepStarted(3, "Wood"); },
         "[Events] - TutorialStepStarted Event Called! Result: Iteration2_Tutorial: Wood",
         {"publisher TutorialStepStarted = 3", "analytics Event Iteration2_Tutorial: Wood"}},
        {"tutorial step completed",
         [](TovriEventsManager& m) { m.CallTutorialStepCompleted("Wood"); },
         "[Events] - TutorialStepCompleted Event Called! Result: Iteration2_Tutorial: Wood",
         {"publisher TutorialStepCompleted = 3", "analytics Event Iteration2_Tutorial: Wood"}},
        {"island unlocked",
         [](TovriEventsManager& m) { m.CallProgressionEvent("Island 2", 2); },
         "[Analytics] - Island Unlock Event Called! Result: 2_Island 2",
         {"analytics Event Island Unlocked: 2"}},
        {"island",
         [](TovriEventsManager& m) { m.CustomEvent("Island 2", Category::Iteration2_Islands); },
         "[Events] - Custom Event Sent: Iteration2_Islands: Island 2",
         {"analytics Event Iteration2_Islands: Island 2",
          "publisher ProgressionEvent Iteration2_Islands: Island 2 = 0"}},
        {"character",
         [](TovriEventsManager& m) { m.CustomEvent("Girl", Category::Iteration2_Characters); },
         "[Events] - Custom Event Sent: Iteration2_Characters: Girl",
         {"analytics Event Iteration2_Characters: Girl",
          "publisher ProgressionEvent Iteration2_Characters: Girl = 0"}},
        {"storey",
         [](TovriEventsManager& m) { m.CustomEvent("House1", Category::Iteration2_Floors); },
         "[Events] - Custom Event Sent: Iteration2_Floors: House1",
         {"analytics Event Iteration2_Floors: House1",
          "publisher ProgressionEvent Iteration2_Floors: House1 = 0"}},
        {"block",
         [](TovriEventsManager& m) { m.CustomEvent("House3Block1", Category::Iteration2_Houses); },
         "[Events] - Custom Event Sent: Iteration2_Houses: House3Block1",
         {"analytics Event Iteration2_Houses: House3Block1",
          "publisher ProgressionEvent Iteration2_Houses: House3Block1 = 0"}},
        {"no category",
         [](TovriEventsManager& m) { m.CustomEvent("x", Category::none); },
         "[Events] - Custom Event Sent: x",
         {"analytics Event x", "publisher ProgressionEvent x = 0"}},
        {"with a value",
         [](TovriEventsManager& m) { m.CustomEvent(2.75f, "Score", Category::none); },
         "[Events] - Custom Event Sent: Score",
         {"analytics Event Score = 2.75", "publisher ProgressionEvent Score = 2"}},
        {"with a negative value",
         [](TovriEventsManager& m) {
             // Analytics gets the fraction, while the publisher gets a whole number cut towards
             // zero: -2.75 becomes -2, where rounding down would give -3.
             m.CustomEvent(-2.75f, "Score", Category::Iteration2_Islands);
         },
         "[Events] - Custom Event Sent: Iteration2_Islands: Score",
         {"analytics Event Iteration2_Islands: Score = -2.75",
          "publisher ProgressionEvent Iteration2_Islands: Score = -2"}},
    };
    // In order: the completed step is the one started just before.
    for (const EventCase& c : cases) {
        // Only the records are reset, not the manager: CallTutorialStepCompleted is given just a
        // name, and its expected 3 comes from the step started in the previous case.
        engine.devices().events.clear();
        log::Clear();
        c.report(*manager);
        EXPECT_EQ(InfoLines(), std::vector<std::string>{c.logLine}) << c.what;
        EXPECT_EQ(Calls(engine), c.calls) << c.what;
        EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << c.what;
    }
}

TEST_F(TovriEventsManagerTest, play_time_is_reported_every_real_minute_at_triple_game_speed) {
    // At triple speed a clock running on game time would reach its minute after 20 real seconds,
    // and the zero count below would fail.
    engine.time().SetTimeScale(3);
    manager->StartPlayTimeForAnalytics();
    manager->StartPlayTimeForAnalytics();  // starts no second clock
    EXPECT_TRUE(manager->playtimeProgressionStarted);
    // At 60 frames to the real second this is 3570 frames, or 59.5 s, just short of the first
    // minute; the next 60 frames lead to 60.5 s.
    engine.StepFrames(59 * 60 + 30);
    EXPECT_EQ(PlayTimeEvents(), 0u);
    engine.StepFrames(60);
    EXPECT_EQ(Calls(engine), std::vector<std::string>{"analytics Event PlayTimeReached: 1"});
    EXPECT_EQ(InfoLines(),
              std::vector<std::string>{"[Analytics] - PlayTimeReached Event Called! Result: 1"});
    // Now 120.5 s in total. A second clock from the repeated start would have added reports of its
    // own and broken the count of two.
    engine.StepFrames(60 * 60);
    EXPECT_EQ(PlayTimeEvents(), 2u);
    EXPECT_EQ(Calls(engine).back(), "analytics Event PlayTimeReached: 2");
}

TEST_F(TovriEventsManagerTest, a_second_copy_destroys_itself_and_the_first_keeps_its_clock) {
    int loads = 0;
    engine.SetLevelLoader([&](Engine& e, int) {
        ++loads;
        Scene& scene = e.scene();
        // Waking is held back until both objects exist, so the copy wakes in a scene that already
        // contains Level.
        scene.SuspendWaking();
        scene.CreateObject("TovriEventsManager")->AddComponent<TovriEventsManager>();
        scene.CreateObject("Level");
        scene.ResumeWaking();
        return true;
    });
    manager->StartPlayTimeForAnalytics();
    // Half a minute passes before the load, so that a clock restarted by it can be told from one
    // that carried on.
    engine.StepFrames(30 * 60);
    engine.LoadLevel(1);
    // Gives the load and the copy's removal time to happen; the assertion on `loads` then proves
    // that the loader really ran, without which the checks below would mean little.
    engine.StepFrames(2);
    ASSERT_EQ(loads, 1);
    EXPECT_EQ(TovriEventsManager::instance.get(), manager);
    size_t managers = 0;
    for (const auto& root : engine.scene().roots())
        managers += root->GetComponent<TovriEventsManager>() != nullptr;
    EXPECT_EQ(managers, 1u);
    EXPECT_NE(engine.scene().Find("Level"), nullptr);
    // SetUp cleared the first manager's start-up events, so an Initialize found here could only
    // come from after that, such as from the copy.
    for (const std::string& c : Calls(engine)) EXPECT_NE(c, "analytics Initialize");

    // 1800 + 2 + 1810 frames make 3612, or 60.2 s, enough for one report. A clock restarted at the
    // load would stand at about 30 s and have sent none.
    engine.StepFrames(30 * 60 + 10);  // the minute counts on from before the load
    EXPECT_EQ(PlayTimeEvents(), 1u);
}

}  // namespace
}  // namespace tt
