/*
 * Checks the easing curves as plain functions, then the tween manager through its effect on scene
 * objects and component fields. The fixture gives each test a fresh engine, a reference to that
 * engine's manager and one object at the default pose. Time moves in two ways: Advance feeds the
 * manager an exact number of seconds, for tests that look at a point mid-tween, while Step and Run
 * play whole engine frames, which also apply the time scale and carry out pending destructions. A
 * tween reports back through its handle, its completion action and the manager's queries, and the
 * tests compare these with the values actually written.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

// Component whose members are tweened through their addresses. The tween calls take the component
// as well as the field pointer, so the tween's life can follow the component that holds the field.
struct Gauge : ComponentOf<Gauge> {
    TT_COMPONENT(Gauge);
    float fill = 0;
    Color tint{0, 0, 0, 1};
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenTest : public ::testing::Test {
protected:
    // Declaration order matters here: tweens and object are both initialised from engine, so it
    // has to come first.
    Engine engine;
    TweenManager& tweens = engine.tweens();
    SceneObject* object = engine.scene().CreateObject("Object");

    // Game seconds of whole frames; one more frame than needed absorbs rounding.
    void Run(float seconds) {
        // The cast drops the fraction, so 0.5 s at 60 frames a second gives 30, or 29 if the
        // division lands just below. Adding 2 makes at least 31 frames in either case.
        engine.StepFrames(static_cast<int>(seconds / engine.fixedStep()) + 2);
    }
};

// --- easing -------------------------------------------------------------------

TEST(EasingTest, every_ease_starts_at_0_ends_at_1_and_has_its_standard_middle) {
    struct Case {
        Ease ease;
        float middle;
    };
    // Middles are the curves at 0.5: InCubic is 0.5^3 = 0.125 and OutCubic its mirror, 1 - 0.125 =
    // 0.875. InOut curves cross 0.5 there. Back and Elastic leave the range 0 to 1 on purpose, so
    // a clamp in Evaluate would fail these rows.
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InSine, 0.292893f},     {Ease::OutSine, 0.707107f},
        {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},   {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.133975f},     {Ease::OutCirc, 0.866025f},
        {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    // An ease added to the enum without a row here makes the counts differ and stops the test.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kEaseCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.middle, 1e-5f);
        EXPECT_NEAR(Evaluate(c.ease, 1.0f), 1.0f, 1e-6f);
    }
}

TEST(EasingTest, names_round_trip_and_unknown_names_are_refused) {
    for (int i = 0; i < kEaseCount; ++i) {
        // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
    // Matching is case-sensitive, and a miss yields nullopt instead of falling back to some
    // default ease.
    EXPECT_EQ(EaseFromName("outback"), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
}

// --- endpoints ----------------------------------------------------------------

TEST_F(TweenTest, every_kind_of_tween_ends_exactly_on_its_goal) {
    // The parent is moved, turned and scaled so that local and world values differ. A world tween
    // that wrote its goal straight into the local transform would end in the wrong place.
    SceneObject* parent = engine.scene().CreateObject("Parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Gauge* gauge = object->AddComponent<Gauge>();

    struct Case {
        const char* name;
        std::function<void(SceneObject&)> start;
        std::function<void(SceneObject&)> check;
    };
    const std::vector<Case> cases = {
        {"Move is in world space",
         [&](SceneObject& o) {
             tweens.Move(o, {1, 2, 3}, 0.5f);
         },
         [](SceneObject& o) {
             ExpectNear(o.position(), {1, 2, 3});
         }},
        {"LocalMove",
         [&](SceneObject& o) {
             tweens.LocalMove(o, {1, 2, 3}, 0.5f);
         },
         [](SceneObject& o) {
             ExpectNear(o.localPosition(), {1, 2, 3});
         }},
        {"Rotate is in world space",
         [&](SceneObject& o) {
             tweens.Rotate(o, {0, 45, 0}, 0.5f);
         },
         [](SceneObject& o) {
             EXPECT_LT(AngleBetween(o.rotation(), Quat::FromEuler({0, 45, 0})), 0.01f);
         }},
        {"LocalRotate",
         [&](SceneObject& o) {
             tweens.LocalRotate(o, {30, 0, 10}, 0.5f);
         },
         [](SceneObject& o) {
             EXPECT_LT(AngleBetween(o.localRotation(), Quat::FromEuler({30, 0, 10})), 0.01f);
         }},
        {"Scale",
         [&](SceneObject& o) {
             tweens.Scale(o, {2, 3, 4}, 0.5f);
         },
         [](SceneObject& o) { EXPECT_EQ(o.localScale(), Vec3(2, 3, 4)); }},
        {"ScaleY leaves the other axes alone",
         [&](SceneObject& o) {
             // Set here, after the loop's reset to 1, so that x and z hold values a uniform scale
             // to 1.2 would visibly overwrite.
             o.SetLocalScale({5, 1, 7});
             tweens.ScaleY(o, 1.2f, 0.5f);
         },
         [](SceneObject& o) { EXPECT_EQ(o.localScale(), Vec3(5, 1.2f, 7)); }},
        {"Jump is in world space",
         [&](SceneObject& o) {
             // The goal is followed by the jump power 2, then 3 jumps, then the duration.
             tweens.Jump(o, {4, 0, 4}, 2, 3, 0.5f);
         },
         [](SceneObject& o) {
             ExpectNear(o.position(), {4, 0, 4});
         }},
        {"LocalJump",
         [&](SceneObject& o) {
             tweens.LocalJump(o, {0, 1.5f, 0}, 2, 1, 0.5f);
         },
         [](SceneObject& o) {
             ExpectNear(o.localPosition(), {0, 1.5f, 0});
         }},
        {"Float", [&](SceneObject&) { tweens.Float(*gauge, &gauge->fill, 0.75f, 0.5f); },
         [&](SceneObject&) { EXPECT_EQ(gauge->fill, 0.75f); }},
        {"Color",
         [&](SceneObject&) {
             tweens.Color(*gauge, &gauge->tint, {1, 0.5f, 0.25f, 0.5f}, 0.5f);
         },
         [&](SceneObject&) { EXPECT_EQ(gauge->tint, Color(1, 0.5f, 0.25f, 0.5f)); }},
        {"Alpha changes only the alpha",
         [&](SceneObject&) {
             gauge->tint = {0.1f, 0.2f, 0.3f, 1};
             tweens.Alpha(*gauge, &gauge->tint, 0, 0.5f);
         },
         [&](SceneObject&) { EXPECT_EQ(gauge->tint, Color(0.1f, 0.2f, 0.3f, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row begins from the same pose under the parent, since the rows share one object and
        // the previous one left it on its goal.
        object->SetParent(parent, false);
        object->SetLocalPosition({1, 1, 1});
        object->SetLocalEulerAngles({0, 0, 0});
        object->SetLocalScale({1, 1, 1});
        c.start(*object);
        ASSERT_EQ(tweens.liveCount(), 1u);
        Run(0.5f);
        // The finished tween must be gone, not just idle; the next row's count of exactly 1
        // depends on it too.
        EXPECT_EQ(tweens.liveCount(), 0u);
        c.check(*object);
    }
}

// Linear ease makes half the time half the angle. A yaw of 350 is the same as -10, so the midpoint
// is -5; interpolating the Euler numbers themselves would give 175.
TEST_F(TweenTest, a_rotation_takes_the_shortest_way_to_its_euler_goal) {
    tweens.LocalRotate(*object, {0, 350, 0}, 1).SetEase(Ease::Linear);
    tweens.Advance(0.5f);
    EXPECT_LT(AngleBetween(object->localRotation(), Quat::FromEuler({0, -5, 0})), 0.01f);

    // Stops the first rotation halfway, as it would otherwise go on writing the rotation that the
    // second part sets up.
    tweens.Kill(*object);

    // A full turn on one axis is no turn at all: the object ends upright.
    object->SetLocalEulerAngles({0, 0, 10});
    // Seen as an orientation, 360 is 0, so the way from 10 passes 5 at half time. Interpolated as
    // numbers it would pass 185.
    tweens.LocalRotate(*object, {0, 0, 360}, 1).SetEase(Ease::Linear);
    tweens.Advance(0.5f);
    EXPECT_LT(AngleBetween(object->localRotation(), Quat::FromEuler({0, 0, 5})), 0.01f);
    tweens.Advance(0.5f);
    EXPECT_LT(AngleBetween(object->localRotation(), Quat::Identity()), 0.01f);
}

// --- jump, punch, shake -------------------------------------------------------

TEST_F(TweenTest, each_jump_arc_peaks_at_the_jump_power_above_the_straight_line) {
    // The expected points are the straight line plus an arc of height 4 * power * u * (1 - u),
    // where u is the progress within the current arc. One jump at 0.25 has u = 0.25 and rises 4 *
    // 3 * 0.25 * 0.75 = 2.25 above the line's 0.5; with two jumps the same moment has u = 0.5 and
    // rises the full 3.
    struct Case {
        int jumps;
        float at;
        Vec3 expected;
    };
    // From (0,0,0) to (4,2,0) with power 3.
    const Case cases[] = {
        {1, 0.5f, {2, 1 + 3, 0}},  // middle of the only arc
        {1, 0.25f, {1, 0.5f + 2.25f, 0}},
        {2, 0.25f, {1, 0.5f + 3, 0}},  // middle of the first of two arcs
        {2, 0.5f, {2, 1, 0}},          // touching down between the arcs
        {2, 0.75f, {3, 1.5f + 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.jumps) + " jumps at " + std::to_string(c.at));
        object->SetPosition({0, 0, 0});
        // The duration is 1 and the ease linear, so the row's time is also its progress. Under the
        // default OutQuad, 0.5 would already be 0.75 of the way.
        TweenHandle h = tweens.Jump(*object, {4, 2, 0}, 3, c.jumps, 1).SetEase(Ease::Linear);
        tweens.Advance(c.at);
        ExpectNear(object->position(), c.expected);
        // No row reaches the end of its jump, so the tween has to be killed before the next row
        // places the object at the origin again.
        h.Kill();
    }
}

TEST_F(TweenTest, punches_and_shakes_move_the_object_and_return_exactly_to_the_start) {
    const Vec3 start{1, 2, 3};
    // Rotation rows read the turned forward vector, so all rows yield a Vec3 and one distance
    // measure fits them. It also avoids comparing quaternions, where q and -q mean the same
    // rotation.
    struct Case {
        const char* name;
        std::function<void()> begin;
        std::function<Vec3()> read;
    };
    const std::vector<Case> cases = {
        {"punch position",
         [&] {
             tweens.PunchPosition(*object, {0.5f, 0, 0}, 1);
         },
         [&] { return object->localPosition(); }},
        {"punch scale",
         [&] {
             tweens.PunchScale(*object, {0.2f, 0.2f, 0.2f}, 0.2f);
         },
         [&] { return object->localScale(); }},
        {"punch scale with vibrato 0 and elasticity 0",
         [&] {
             // Edge case: with both settings at zero the punch must still push the object out and
             // bring it back.
             tweens.PunchScale(*object, {0.2f, 0.2f, 0.2f}, 0.3f, 0, 0);
         },
         [&] { return object->localScale(); }},
        {"punch rotation",
         [&] {
             tweens.PunchRotation(*object, {0, 30, 0}, 0.5f);
         },
         [&] { return object->localRotation() * Vec3::Forward(); }},
        {"shake position",
         [&] {
             tweens.ShakePosition(*object, 1, {1, 1, 1});
         },
         [&] { return object->localPosition(); }},
        {"shake scale",
         [&] {
             // OutBounce runs back and forth on its way to 1, so the shake is also tried with an
             // ease that does not rise steadily.
             tweens.ShakeScale(*object, 0.9f, {1, 1, 1}, 1, 1).SetEase(Ease::OutBounce);
         },
         [&] { return object->localScale(); }},
        {"shake rotation",
         [&] {
             tweens.ShakeRotation(*object, 1, {0, 90, 0}, 10, 90, false);
         },
         [&] { return object->localRotation() * Vec3::Forward(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->SetLocalPosition(start);
        object->SetLocalScale(start);
        object->SetLocalEulerAngles(start);
        const Vec3 before = c.read();
        c.begin();
        float farthest = 0;
        // Runs until the manager drops the tween, so the last sample is taken after the final
        // value was written. There is no frame limit: a tween that failed to end would hang the
        // test.
        while (tweens.IsTweening(*object)) {
            engine.Step();
            farthest = std::max(farthest, Distance(c.read(), before));
        }
        // Guards against a tween that does nothing, which would pass the return checks below.
        EXPECT_GT(farthest, 0.05f);
        // Exact equality on purpose: the end has to be the start value itself, not one reached by
        // adding offsets that cancel only up to rounding. A rotation read through a quaternion
        // gets a small tolerance instead.
        EXPECT_EQ(object->localPosition(), start);
        EXPECT_EQ(object->localScale(), start);
        ExpectNear(c.read(), before, 1e-6f);
    }
}

TEST_F(TweenTest, elasticity_decides_whether_a_punch_swings_back_past_the_start) {
    for (float elasticity : {1.0f, 0.0f}) {
        SCOPED_TRACE(elasticity);
        object->SetLocalPosition({0, 0, 0});
        tweens.PunchPosition(*object, {1, 0, 0}, 1, 10, elasticity);
        // Starts at the rest position, so with elasticity 0 the check below fails as soon as one
        // sampled frame goes negative.
        float lowest = 0;
        while (tweens.IsTweening(*object)) {
            engine.Step();
            lowest = std::min(lowest, object->localPosition().x);
        }
        if (elasticity > 0) {
            EXPECT_LT(lowest, -0.5f);
        } else {
            EXPECT_GE(lowest, 0.0f);
        }
    }
}

TEST(TweenShakeTest, shakes_repeat_from_run_to_run) {
    // Each call builds its own engine, so equal paths mean that the shake depends neither on the
    // wall clock nor on what an earlier engine did.
    auto path = [] {
        Engine engine;
        SceneObject* o = engine.scene().CreateObject("Shaken");
        engine.tweens().ShakePosition(*o, 0.5f, {1, 2, 0});
        std::vector<Vec3> points;
        // 30 frames of 1/60 s span the whole 0.5 s shake.
        for (int i = 0; i < 30; ++i) {
            engine.Step();
            points.push_back(o->localPosition());
        }
        return points;
    };
    const std::vector<Vec3> first = path();
    EXPECT_EQ(first, path());
    for (const Vec3& p : first) EXPECT_EQ(p.z, 0.0f);  // a zero strength axis stays still
}

// --- timing, ease, delay ------------------------------------------------------

TEST_F(TweenTest, the_project_default_ease_applies_to_tweens_started_without_one) {
    EXPECT_EQ(tweens.defaultEase(), Ease::OutQuad);
    tweens.LocalMove(*object, {1, 0, 0}, 1);
    tweens.Advance(0.5f);
    // OutQuad at half time is 1 - 0.5^2 = 0.75; a linear tween would be at 0.5.
    EXPECT_NEAR(object->localPosition().x, 0.75f, 1e-6f);
    tweens.Kill(*object);

    // Set before the next tween is started and after the old one is killed, so the test says
    // nothing about tweens already running.
    tweens.SetDefaultEase(Ease::InCirc);
    object->SetLocalPosition({0, 0, 0});
    tweens.LocalMove(*object, {1, 0, 0}, 1);
    tweens.Advance(0.5f);
    EXPECT_NEAR(object->localPosition().x, Evaluate(Ease::InCirc, 0.5f), 1e-6f);
}

TEST_F(TweenTest, tweens_run_in_game_time) {
    engine.time().SetTimeScale(2);
    tweens.LocalMove(*object, {1, 0, 0}, 1);
    engine.StepFrames(29);  // 0.97 game seconds
    EXPECT_TRUE(tweens.IsTweening(*object));
    // At time scale 2 a frame is worth 1/30 s, so 31 frames make 1.03 game seconds. In real time
    // only about 0.52 s have passed.
    engine.StepFrames(2);
    EXPECT_FALSE(tweens.IsTweening(*object));
    EXPECT_EQ(object->localPosition(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, a_delayed_tween_reads_its_start_value_when_its_delay_ends) {
    TweenHandle h = tweens.LocalMove(*object, {10, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    tweens.Advance(0.25f);
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(tweens.IsTweening(*object));
    EXPECT_EQ(object->localPosition(), Vec3(0, 0, 0));
    object->SetLocalPosition({2, 0, 0});  // moved by someone else while waiting
    // The first 0.25 s finish the delay and the rest counts towards the move, so no time is lost
    // at the boundary. Halfway from 2 to 10 is 6; a start value read when the tween was created
    // would give 5.
    tweens.Advance(0.75f);                // 0.5 s into the move
    EXPECT_NEAR(object->localPosition().x, 6.0f, 1e-5f);
}

TEST_F(TweenTest, a_zero_second_tween_lands_at_the_next_advance) {
    Gauge* gauge = object->AddComponent<Gauge>();
    gauge->fill = 0.8f;
    bool completed = false;
    tweens.Float(*gauge, &gauge->fill, 0, 0).OnComplete([&] { completed = true; });
    // Creating the tween writes nothing, even with no duration; the value changes in the step that
    // follows.
    EXPECT_EQ(gauge->fill, 0.8f);
    engine.Step();
    EXPECT_EQ(gauge->fill, 0.0f);
    EXPECT_TRUE(completed);
}

// --- completion ---------------------------------------------------------------

TEST_F(TweenTest, completion_actions_run_in_start_order_after_the_final_value_is_applied) {
    SceneObject* other = engine.scene().CreateObject("Other");
    std::vector<std::string> trace;
    tweens.LocalMove(*object, {1, 0, 0}, 0.1f).OnComplete([&] {
        trace.push_back("first at " + std::to_string(object->localPosition().x));
    });
    // Has the shortest duration, yet is expected second: when one Advance finishes several tweens,
    // their actions follow start order, not the moment each would have ended.
    tweens.Scale(*other, 2, 0.05f).OnComplete([&] { trace.push_back("second"); });
    tweens.Scale(*object, 3, 0.1f).OnComplete([&] {
        trace.push_back("third sees scale " + std::to_string(object->localScale().x));
    });
    tweens.Advance(0.2f);
    EXPECT_EQ(trace, (std::vector<std::string>{"first at 1.000000", "second",
                                               "third sees scale 3.000000"}));
}

TEST_F(TweenTest, a_completion_action_can_chain_a_tween_on_the_same_object_like_a_pop) {
    // Scale up and back, skipped while the object is already tweening.
    auto pop = [&] {
        if (tweens.IsTweening(*object)) return;
        tweens.Scale(*object, 1.5f, 0.1f).SetEase(Ease::InCirc).OnComplete([&] {
            // The finished tween has to be removed before its action runs. If it still counted, an
            // action that called a guarded function such as pop would be turned away by its own
            // tween.
            EXPECT_FALSE(tweens.IsTweening(*object));  // the finished half is gone
            tweens.Scale(*object, 1, 0.1f).SetEase(Ease::InCirc);
        });
    };
    pop();
    // Three frames are 0.05 s, the middle of the first half, so the guard in pop has a live tween
    // to find.
    engine.StepFrames(3);
    pop();  // no effect: still popping
    EXPECT_EQ(tweens.liveCount(), 1u);
    Run(0.2f);
    EXPECT_FALSE(tweens.IsTweening(*object));
    EXPECT_EQ(object->localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, a_tween_started_by_a_completion_action_first_moves_in_the_next_frame) {
    TweenHandle chained;
    tweens.LocalMove(*object, {1, 0, 0}, 0).OnComplete([&] {
        chained = tweens.LocalMove(*object, {2, 0, 0}, 0);
    });
    // The chained tween also has zero duration, yet it waits for the next Advance. If new tweens
    // joined the pass under way, zero-second tweens that chain each other could keep a single
    // Advance from ending.
    tweens.Advance(0.1f);
    EXPECT_TRUE(chained.IsActive());
    EXPECT_EQ(object->localPosition(), Vec3(1, 0, 0));
    tweens.Advance(0.1f);
    EXPECT_EQ(object->localPosition(), Vec3(2, 0, 0));
}

TEST_F(TweenTest, a_completion_action_can_kill_a_tween_that_would_finish_in_the_same_frame) {
    SceneObject* other = engine.scene().CreateObject("Other");
    bool otherCompleted = false;
    // Started first, so it is handled first. Its action kills the other tween while the manager is
    // still inside Advance, which therefore has to notice tweens killed in mid-pass.
    tweens.LocalMove(*object, {1, 0, 0}, 0.1f).OnComplete([&] { tweens.Kill(*other); });
    tweens.LocalMove(*other, {1, 0, 0}, 0.1f).OnComplete([&] { otherCompleted = true; });
    tweens.Advance(0.5f);
    EXPECT_FALSE(otherCompleted);
    EXPECT_EQ(other->localPosition(), Vec3(0, 0, 0));  // killed before its last step
    EXPECT_EQ(tweens.liveCount(), 0u);
}

// --- kill, targets, handles ---------------------------------------------------

TEST_F(TweenTest, kill_by_target_stops_only_that_targets_tweens_without_completing_them) {
    SceneObject* other = engine.scene().CreateObject("Other");
    int completions = 0;
    tweens.LocalMove(*object, {1, 0, 0}, 1).OnComplete([&] { ++completions; });
    tweens.Scale(*object, 2, 1).OnComplete([&] { ++completions; });
    tweens.LocalMove(*other, {1, 0, 0}, 1);
    tweens.Advance(0.5f);
    const Vec3 halfway = object->localPosition();

    // The return value is the number of tweens killed, here the move and the scale.
    EXPECT_EQ(tweens.Kill(*object), 2);
    EXPECT_FALSE(tweens.IsTweening(*object));
    EXPECT_TRUE(tweens.IsTweening(*other));
    // Long enough for the killed tweens to have finished too, had they survived, so the unchanged
    // position and the zero completions mean something.
    tweens.Advance(1);
    EXPECT_EQ(object->localPosition(), halfway);
    EXPECT_EQ(other->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, kill_can_pick_one_property_and_can_complete_instead) {
    bool scaled = false;
    tweens.LocalMove(*object, {1, 0, 0}, 1);
    tweens.Scale(*object, 2, 1).OnComplete([&] {
        scaled = true;
        tweens.Scale(*object, 1, 1);  // started by the action: spared by this kill
    });
    EXPECT_TRUE(tweens.IsTweening(*object, TweenProperty::Scale));
    EXPECT_FALSE(tweens.IsTweening(*object, TweenProperty::Rotation));

    // Completing applies the goal and runs the action inside the Kill call. The result is 1,
    // because the scale tween which that action starts is neither killed nor counted.
    EXPECT_EQ(tweens.Kill(*object, TweenProperty::Scale, true), 1);
    EXPECT_TRUE(scaled);
    EXPECT_EQ(object->localScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(tweens.IsTweening(*object, TweenProperty::Position));
    EXPECT_TRUE(tweens.IsTweening(*object, TweenProperty::Scale));
    // The untouched move and the scale started by the action. The latter has not been advanced
    // yet, which is why the scale above still reads 2.
    EXPECT_EQ(tweens.liveCount(), 2u);
}

TEST_F(TweenTest, a_tween_whose_target_is_destroyed_stops_silently) {
    SceneObject* doomed = engine.scene().CreateObject("Doomed");
    Gauge* gauge = object->AddComponent<Gauge>();
    int completions = 0;
    tweens.Jump(*doomed, {0, 0, 5}, 1, 1, 1).OnComplete([&] { ++completions; });
    tweens.Float(*gauge, &gauge->fill, 1, 1).OnComplete([&] { ++completions; });
    engine.Step();
    engine.scene().Destroy(doomed);
    // Only the component goes, while its object lives on. A tween that watched just the object
    // would keep writing through a pointer into the removed gauge.
    engine.scene().Destroy(gauge);
    engine.Step();  // both are removed at the end of this frame
    Run(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.liveCount(), 0u);
    EXPECT_FALSE(tweens.IsTweening(*object));
}

TEST_F(TweenTest, tweens_of_a_dead_target_never_touch_a_new_target_in_its_place) {
    // Handle slots are reused; a newcomer must not inherit the old tweens.
    SceneObject* doomed = engine.scene().CreateObject("Doomed");
    tweens.Scale(*doomed, 5, 1);
    engine.scene().Destroy(doomed);
    engine.Step();
    SceneObject* newcomer = engine.scene().CreateObject("Newcomer");
    EXPECT_FALSE(tweens.IsTweening(*newcomer));
    tweens.LocalMove(*newcomer, {1, 0, 0}, 0.1f);
    // Only the newcomer's own tween counts; the one on the destroyed object has already been
    // dropped.
    EXPECT_EQ(tweens.liveCount(), 1u);
    // Outlasts the old scale tween's full second, so it would have shown up on the newcomer's
    // scale by now.
    Run(1);
    EXPECT_EQ(newcomer->localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(newcomer->localPosition(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, kill_all_with_dead_targets_clears_a_torn_down_level) {
    Gauge* gauge = object->AddComponent<Gauge>();
    tweens.Scale(*object, 2, 1);
    tweens.Float(*gauge, &gauge->fill, 1, 1);
    engine.scene().DestroyAll();
    // Carries out the destruction without playing a frame, so the manager gets no Advance in which
    // to drop the tweens itself. From here on the test must not touch object or gauge.
    engine.scene().FlushDestroyed();
    tweens.KillAllWithDeadTargets();
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(TweenTest, a_stale_handle_does_nothing_even_after_its_slot_is_reused) {
    bool completed = false;
    TweenHandle old = tweens.LocalMove(*object, {1, 0, 0}, 0.1f);
    Run(0.1f);
    EXPECT_FALSE(old.IsActive());

    TweenHandle current = tweens.Scale(*object, 2, 1);
    // Each setter on a stale handle still returns a handle, so the chain holds. The closing
    // Kill(true) is the sharpest probe: if the handle matched by slot alone, it would finish the
    // current scale tween and run the action.
    old.SetEase(Ease::InBack).SetDelay(5).OnComplete([&] { completed = true; }).Kill(true);
    EXPECT_TRUE(current.IsActive());
    EXPECT_FALSE(completed);
    // A default-constructed handle belongs to no tween and has to accept the same calls.
    EXPECT_FALSE(TweenHandle{}.IsActive());
    TweenHandle{}.Kill();

    current.Kill(true);
    EXPECT_FALSE(current.IsActive());
    EXPECT_EQ(object->localScale(), Vec3(2, 2, 2));
}

}  // namespace
}  // namespace tt
