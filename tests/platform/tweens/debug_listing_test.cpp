// What the scheduler and the tween manager tell a debug listing: each running
// routine with its wait, and each live tween with its timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

struct Waiter : ComponentOf<Waiter> {
    TT_COMPONENT(Waiter);
    bool flag = false;
    float fill = 0;

    // The awaiter comes in by value so that it lives in the coroutine's own frame; a reference
    // could dangle once StartRoutine returns and the caller's temporary is gone.
    Routine Wait(WaitAwaiter wait) { co_await std::move(wait); }
    Routine Quick() { co_await NextFrame(); }
};

class DebugListingTest : public ::testing::Test {
protected:
    Engine engine;
    // Must stay below engine: members are initialised in declaration order, and this one already
    // calls into the engine.
    Waiter* waiter = engine.scene().CreateObject("Waiter")->AddComponent<Waiter>();

    std::vector<RoutineInfo> Running() {
        std::vector<RoutineInfo> out;
        engine.routines().ForEachRunning([&](const RoutineInfo& r) { out.push_back(r); });
        return out;
    }
};

TEST_F(DebugListingTest, a_routine_waiting_two_game_seconds_lists_its_owner_kind_and_time_left) {
    // Starting away from time zero tells times counted from the routine's start from times on the
    // engine's clock: after 30 more frames the routine has run 0.5 s and has 1.5 s left, while the
    // engine stands at 0.6 s.
    engine.StepFrames(6);  // started at 0.1 s
    RoutineHandle h = waiter->StartRoutine(waiter->Wait(WaitSeconds(2)));
    engine.StepFrames(30);

    const std::vector<RoutineInfo> running = Running();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].handle.id(), h.id());
    EXPECT_EQ(running[0].owner, waiter);
    EXPECT_EQ(running[0].wait, WaitKind::GameSeconds);
    EXPECT_STREQ(WaitKindName(running[0].wait), "gameSeconds");
    EXPECT_NEAR(running[0].waitLeft, 1.5, 1e-4);
    EXPECT_NEAR(running[0].runningFor, 0.5, 1e-4);
}

TEST_F(DebugListingTest, every_kind_of_wait_is_listed_by_its_own_name) {
    struct Case {
        WaitAwaiter wait;
        const char* name;
        double left;
    };
    // No frame is stepped in this test, so the 3 real seconds are still whole. Both predicates
    // hold their routine back as long as flag is false.
    Case cases[] = {
        {NextFrame(), "nextFrame", 0},
        {WaitRealSeconds(3), "realSeconds", 3},
        {EndOfFrame(), "endOfFrame", 0},
        {WaitUntil([w = waiter] { return w->flag; }), "until", 0},
        {WaitWhile([w = waiter] { return !w->flag; }), "while", 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the awaiter out of the row, which is why the loop takes a non-const reference and
        // each row serves only once.
        RoutineHandle h = waiter->StartRoutine(waiter->Wait(std::move(c.wait)));
        const std::vector<RoutineInfo> running = Running();
        ASSERT_EQ(running.size(), 1u);
        EXPECT_STREQ(WaitKindName(running[0].wait), c.name);
        EXPECT_NEAR(running[0].waitLeft, c.left, 1e-6);
        // Leaves nothing running, or the next row would find two routines.
        waiter->StopRoutine(h);
    }
}

TEST_F(DebugListingTest, finished_stopped_and_deactivated_routines_are_not_listed) {
    waiter->StartRoutine(waiter->Quick());
    RoutineHandle stopped = waiter->StartRoutine(waiter->Wait(WaitSeconds(5)));
    auto* other = engine.scene().CreateObject("Other")->AddComponent<Waiter>();
    other->StartRoutine(other->Wait(WaitSeconds(5)));
    ASSERT_EQ(Running().size(), 3u);

    engine.Step();  // Quick ends
    waiter->StopRoutine(stopped);
    // The list is read with no step in between, so deactivating the owner's object must drop its
    // routine at once.
    other->object().SetActive(false);
    EXPECT_TRUE(Running().empty());
}

TEST_F(DebugListingTest, a_tween_lists_its_kind_timing_ease_delay_and_completion_action) {
    TweenManager& tweens = engine.tweens();
    SceneObject& o = waiter->object();
    tweens.PunchScale(o, {0.2f, 0.2f, 0.2f}, 1.0f).SetEase(Ease::OutBack).SetDelay(0.5f);
    tweens.Float(*waiter, &waiter->fill, 1.0f, 2.0f).OnComplete([] {});
    // Half of the 0.5 s delay is used up, so the punch still has elapsed 0 and counts as not
    // started, while the undelayed Float is 0.25 s in.
    engine.StepFrames(15);  // 0.25 s

    const std::vector<TweenInfo> onObject = tweens.Describe(o);
    ASSERT_EQ(onObject.size(), 1u);
    EXPECT_STREQ(onObject[0].kind, "punchScale");
    EXPECT_EQ(onObject[0].property, TweenProperty::Scale);
    EXPECT_EQ(onObject[0].ease, Ease::OutBack);
    EXPECT_FLOAT_EQ(onObject[0].elapsed, 0);
    EXPECT_NEAR(onObject[0].delayLeft, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(onObject[0].duration, 1);
    EXPECT_FALSE(onObject[0].started);
    EXPECT_FALSE(onObject[0].hasCompletion);
    EXPECT_EQ(onObject[0].field, nullptr);

    // The component is a target of its own: its tween is missing from the object's list above, and
    // the punch is missing from this one.
    const std::vector<TweenInfo> onField = tweens.Describe(*waiter);
    ASSERT_EQ(onField.size(), 1u);
    EXPECT_STREQ(onField[0].kind, "float");
    EXPECT_EQ(onField[0].field, &waiter->fill);
    EXPECT_NEAR(onField[0].elapsed, 0.25f, 1e-4f);
    EXPECT_EQ(onField[0].ease, tweens.defaultEase());
    EXPECT_TRUE(onField[0].hasCompletion);
    EXPECT_TRUE(onField[0].handle.IsActive());
}

TEST_F(DebugListingTest, killed_and_finished_tweens_and_those_of_a_destroyed_target_are_gone) {
    TweenManager& tweens = engine.tweens();
    SceneObject& o = waiter->object();
    SceneObject* doomed = engine.scene().CreateObject("Doomed");
    tweens.Move(o, {1, 0, 0}, 0.1f);
    TweenHandle killed = tweens.ScaleY(o, 2.0f, 5.0f);
    tweens.LocalRotate(o, {0, 90, 0}, 5.0f);
    tweens.Scale(*doomed, 2.0f, 5.0f);
    ASSERT_EQ(tweens.Describe(o).size(), 3u);
    // Index 1 relies on Describe keeping start order: move, scaleY, localRotate.
    EXPECT_STREQ(tweens.Describe(o)[1].kind, "scaleY");

    killed.Kill();
    engine.scene().Destroy(doomed);
    engine.StepFrames(12);  // the move is done, the destruction carried out

    const std::vector<TweenInfo> left = tweens.Describe(o);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_STREQ(left[0].kind, "localRotate");
    // Counts the tweens of all targets, so it also covers the one on doomed, which Describe(o)
    // cannot show.
    EXPECT_EQ(tweens.liveCount(), 1u);
}

}  // namespace
}  // namespace tt
