/*
 * Starts routines on a component, steps a real engine frame by frame and compares what they
 * logged. Host's Update and its routines append to one trace, so the order of entries shows where
 * in a frame a wait resumes. The fixture gives each test a new engine with one Host. StartRoutine
 * runs a routine up to its first suspension; after that it takes a Step to move it on, so tests
 * step before they look again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

class Host : public ComponentOf<Host> {
public:
    TT_COMPONENT(Host);
    std::vector<std::string> trace;
    int updates = 0;
    // Until reads this each time its condition is tested, so a test can set it from outside while
    // the routine is suspended.
    bool flag = false;

    void Update() override {
        ++updates;
        trace.push_back("update" + std::to_string(updates));
    }

    Routine Immediate() {
        trace.push_back("ran");
        co_return;
    }
    Routine ZeroWait() {
        trace.push_back("before");
        co_await WaitSeconds(0);
        trace.push_back("after");
    }
    Routine GameWait(float s) {
        co_await WaitSeconds(s);
        trace.push_back("game");
    }
    Routine RealWait(float s) {
        co_await WaitRealSeconds(s);
        trace.push_back("real");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        trace.push_back("until");
    }
    Routine EndOfFrames() {
        for (int i = 0; i < 3; ++i) {
            co_await EndOfFrame();
            trace.push_back("eof" + std::to_string(i));
        }
    }
    // Has no end of its own, so when it is found finished, something outside must have ended it.
    Routine Forever() {
        while (true) {
            co_await NextFrame();
            trace.push_back("tick");
        }
    }
};

// Run raises after to 1 in the frame that deactivates the object; a 2 would mean it was resumed
// after its object went inactive.
struct SelfStopper : ComponentOf<SelfStopper> {
    TT_COMPONENT(SelfStopper);
    int after = 0;
    Routine Run() {
        co_await NextFrame();
        object().SetActive(false);  // ends this very routine
        ++after;                    // still runs up to the next suspension
        co_await NextFrame();
        ++after;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine;
    // Must stay below engine: members are built in declaration order and this one needs the scene.
    Host* host = engine.scene().CreateObject("Host")->AddComponent<Host>();
};

TEST_F(RoutineTest, a_routine_runs_at_once_and_its_handle_stays_set_after_it_ended) {
    RoutineHandle h = host->StartRoutine(host->Immediate());
    EXPECT_EQ(host->trace, std::vector<std::string>{"ran"});
    EXPECT_TRUE(h.isSet());
    EXPECT_FALSE(h.isRunning());
    host->StopRoutine(h);  // stopping a finished routine is harmless
}

TEST_F(RoutineTest, a_wait_of_zero_seconds_ends_at_the_next_frame_after_update) {
    // Gets Host's first Update out of the way, so the frame that ends the wait logs "update2".
    engine.Step();
    host->trace.clear();
    host->StartRoutine(host->ZeroWait());
    EXPECT_EQ(host->trace, std::vector<std::string>{"before"});
    engine.Step();
    EXPECT_EQ(host->trace, (std::vector<std::string>{"before", "update2", "after"}));
}

TEST_F(RoutineTest, game_time_waits_follow_the_time_scale_and_real_time_waits_do_not) {
    // At 60 frames a second a frame adds 1/60 real and 1/30 game second. The game wait is due near
    // frame 30 and the real one near frame 60; the checks at 29, 31 and 61 keep a frame away from
    // rounding.
    engine.time().SetTimeScale(2);
    host->StartRoutine(host->GameWait(1));
    host->StartRoutine(host->RealWait(1));
    auto count = [&](const char* what) {
        return std::count(host->trace.begin(), host->trace.end(), what);
    };
    engine.StepFrames(29);  // 0.48 real seconds, 0.97 game seconds
    EXPECT_EQ(count("game"), 0);
    engine.StepFrames(2);  // 1.03 game seconds
    EXPECT_EQ(count("game"), 1);
    EXPECT_EQ(count("real"), 0);
    engine.StepFrames(30);  // 1.02 real seconds
    EXPECT_EQ(count("real"), 1);
}

TEST_F(RoutineTest, wait_until_is_tested_once_per_frame_after_update) {
    host->StartRoutine(host->Until());
    host->flag = true;  // already true, but the test waits for the next frame
    EXPECT_TRUE(host->trace.empty());
    engine.Step();
    EXPECT_EQ(host->trace, (std::vector<std::string>{"update1", "until"}));
}

TEST_F(RoutineTest, end_of_frame_waits_resume_in_this_frame_then_in_each_next_one) {
    host->StartRoutine(host->EndOfFrames());
    engine.Step();
    engine.Step();
    engine.Step();
    EXPECT_EQ(host->trace,
              (std::vector<std::string>{"update1", "eof0", "update2", "eof1", "update3", "eof2"}));
}

TEST_F(RoutineTest, deactivating_the_owner_ends_its_routines_but_disabling_it_does_not) {
    RoutineHandle h = host->StartRoutine(host->Forever());
    host->SetEnabled(false);
    engine.Step();
    EXPECT_TRUE(h.isRunning());
    EXPECT_EQ(host->trace.back(), "tick");
    // No Step follows, so the handle and the live count must already change inside this call.
    host->object().SetActive(false);
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(engine.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, a_stopped_routine_never_resumes_and_destroying_the_owner_ends_it) {
    RoutineHandle h = host->StartRoutine(host->Forever());
    host->StopRoutine(h);
    engine.Step();
    // Host's Update still logs in that frame, so the trace is not empty and the search is for
    // "tick" alone.
    EXPECT_TRUE(std::find(host->trace.begin(), host->trace.end(), "tick") == host->trace.end());
    RoutineHandle h2 = host->StartRoutine(host->Forever());
    engine.scene().Destroy(&host->object());
    engine.Step();
    EXPECT_FALSE(h2.isRunning());
    EXPECT_EQ(engine.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, a_routine_that_deactivates_its_own_object_ends_cleanly) {
    auto* s = engine.scene().CreateObject("S")->AddComponent<SelfStopper>();
    RoutineHandle h = s->StartRoutine(s->Run());
    // The first frame gets Run as far as its second wait; the other two would resume it if it were
    // still alive.
    engine.StepFrames(3);
    EXPECT_EQ(s->after, 1);
    EXPECT_FALSE(h.isRunning());
}

}  // namespace
}  // namespace tt
