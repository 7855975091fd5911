/*
 * Tests how FigurePoser turns an animator's state and clip phase into rotations of four limb
 * pivots and a height offset of the body. Some tests run the whole chain: a speed parameter
 * switches the animator between Idle and Walk, engine steps advance the clip, and the limbs are
 * measured afterwards. Others call PoseFor directly with a state name and a phase, which needs
 * neither an animator nor a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/animation/animation.h"
#include "platform/animation/animation_types.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/figure_poser.h"

namespace tt {
namespace {

class FigurePoserTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.125f;  // exact in binary, so clip phases are exact

    void SetUp() override { RegisterAnimationTypes(); }

    // A joint pivot with the visible part's far end below it, as the level builds them.
    SceneObject* Limb(const std::string& name, Vec3 joint, Vec3 restEuler) {
        // The rest rotation is set here, before a poser is added, so tests can compare against it
        // later. End hangs 0.6 below the joint and moves when the pivot turns, which is what EndZ
        // measures.
        SceneObject* pivot = scene.CreateObject(name, figure);
        pivot->SetLocalPosition(joint);
        pivot->SetLocalEulerAngles(restEuler);
        scene.CreateObject("End", pivot)->SetLocalPosition({0, -0.6f, 0});
        return pivot;
    }

    FigurePoser* Poser(Animator* animator) {
        auto* p = figure->AddComponent<FigurePoser>();
        p->animator = animator;
        p->leftArm = leftArm;
        p->rightArm = rightArm;
        p->leftLeg = leftLeg;
        p->rightLeg = rightLeg;
        p->body = body;
        p->poses = {{"Idle", FigurePoseKind::Idle}, {"Walk", FigurePoseKind::Walk}};
        return p;
    }

    Animator* WalkingAnimator(float stopFadeSeconds = 0) {
        auto* setup = scene.CreateObject("Setup")->AddComponent<AnimatorController>();
        setup->parameters = {{"speed", AnimatorParameterKind::Float}};
        setup->defaultState = "Idle";
        AnimatorState idle, walk;
        idle.name = "Idle";
        idle.loop = true;
        walk.name = "Walk";
        walk.loop = true;
        setup->states = {idle, walk};
        AnimatorTransition go, stop;
        go.from = "Idle";
        go.to = "Walk";
        // A speed of 1 passes Greater 0.1 and leads to Walk, and a speed of 0 passes Less 0.1 and
        // leads back. At exactly 0.1 neither condition holds, so the state stays as it is.
        go.conditions = {{"speed", AnimatorConditionMode::Greater, 0.1f}};
        stop.from = "Walk";
        stop.to = "Idle";
        stop.conditions = {{"speed", AnimatorConditionMode::Less, 0.1f}};
        stop.duration = stopFadeSeconds;
        setup->transitions = {go, stop};
        auto* a = figure->AddComponent<Animator>();
        a->SetController(setup);
        return a;
    }

    // Walks until a quarter into the stride, where the swing is at its widest.
    void WalkToFullSwing(Animator* animator) {
        animator->SetFloat("speed", 1);
        // Comparing the phase with == works because kStep is an exact binary fraction; a step such
        // as 0.1 could jump over 0.25. The limit of 40 steps turns an endless loop into a failure.
        for (int frame = 0; !(animator->IsInState("Walk") && animator->clipPhase() == 0.25f);
             ++frame) {
            ASSERT_LT(frame, 40) << "never reached a quarter into the walk";
            engine.Step();
        }
    }

    // The end is the pivot's first child. For a leg turned by angle a about the sideways axis it
    // lies 0.6 * sin(a) in front or behind, so the tests' limit of 0.2 asks for roughly 19.5
    // degrees.
    static float EndZ(SceneObject* limb) { return limb->children().front()->position().z; }

    Engine engine{EngineConfig{12345, kStep}};
    Scene& scene = engine.scene();
    // The limb initialisers below call Limb, which uses scene and figure, so these two must be
    // declared before them.
    SceneObject* figure = scene.CreateObject("Figure");
    SceneObject* leftArm = Limb("ShoulderL", {-0.3f, 1.45f, 0}, {0, 0, -8});
    SceneObject* rightArm = Limb("ShoulderR", {0.3f, 1.45f, 0}, {0, 0, 8});
    SceneObject* leftLeg = Limb("HipL", {-0.13f, 0.84f, 0}, {});
    SceneObject* rightLeg = Limb("HipR", {0.13f, 0.84f, 0}, {});
    SceneObject* body = scene.CreateObject("Torso", figure);
};

TEST_F(FigurePoserTest, walking_swings_each_arm_against_its_leg_and_idle_returns_to_rest) {
    Animator* animator = WalkingAnimator();
    Poser(animator);
    engine.Step();
    // The rest rotations are read after a step in Idle, so the later comparison is with what the
    // poser itself produces at idle.
    const Quat rest[] = {leftArm->localRotation(), rightArm->localRotation(),
                         leftLeg->localRotation(), rightLeg->localRotation()};

    animator->SetFloat("speed", 1);
    for (int frame = 0; !(animator->IsInState("Walk") && animator->clipPhase() == 0.25f); ++frame) {
        ASSERT_LT(frame, 40) << "never reached a quarter into the walk";
        engine.Step();
    }
    // A quarter into the stride the swing is at its widest.
    EXPECT_GT(EndZ(leftLeg), 0.2f);
    EXPECT_LT(EndZ(rightLeg), -0.2f);
    EXPECT_LT(EndZ(leftArm), -0.2f);
    EXPECT_GT(EndZ(rightArm), 0.2f);
    EXPECT_GT(body->localPosition().y, 0);

    animator->SetFloat("speed", 0);
    engine.StepFrames(3);
    ASSERT_TRUE(animator->IsInState("Idle"));
    SceneObject* limbs[] = {leftArm, rightArm, leftLeg, rightLeg};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(AngleBetween(limbs[i]->localRotation(), rest[i]), 0.01f) << limbs[i]->name();
    EXPECT_LT(std::abs(body->localPosition().y), 0.03f) << "only a breath off the rest height";
}

TEST_F(FigurePoserTest, stopping_with_a_cross_fade_lowers_the_swing_gradually) {
    Animator* animator = WalkingAnimator(0.5f);
    Poser(animator);
    engine.Step();
    const Quat rest = leftLeg->localRotation();
    WalkToFullSwing(animator);
    // An ASSERT inside a helper returns from that helper alone, so the test has to check for the
    // failure and stop itself.
    if (HasFatalFailure()) return;

    animator->SetFloat("speed", 0);
    // One step of 0.125 s covers at most a quarter of the 0.5 s fade, so the leg must be caught
    // between both poses.
    engine.Step();
    ASSERT_TRUE(animator->IsInState("Idle"));
    ASSERT_TRUE(animator->isBlending());
    const float midFade = AngleBetween(leftLeg->localRotation(), rest);
    EXPECT_GT(midFade, 3.0f) << "snapped to rest";
    EXPECT_LT(midFade, 27.0f) << "still at the full walking swing";

    // Five more steps add 0.625 s, longer than the whole 0.5 s fade, so blending must be over.
    engine.StepFrames(5);
    ASSERT_FALSE(animator->isBlending());
    EXPECT_LT(AngleBetween(leftLeg->localRotation(), rest), 0.01f);
}

TEST_F(FigurePoserTest, without_a_running_animator_the_figure_is_left_alone) {
    struct Case {
        const char* what;
        bool withAnimator;
    };
    for (const Case c : {Case{"no animator", false}, Case{"animator without a set-up", true}}) {
        SCOPED_TRACE(c.what);
        Animator* animator = c.withAnimator ? figure->AddComponent<Animator>() : nullptr;
        FigurePoser* poser = Poser(animator);
        leftArm->SetLocalEulerAngles({20, 0, 0});  // some other pose the poser must keep
        const Quat before = leftArm->localRotation();
        const Vec3 bodyBefore = body->localPosition();
        engine.StepFrames(10);
        EXPECT_EQ(leftArm->localRotation(), before);
        EXPECT_EQ(body->localPosition(), bodyBefore);
        // Both cases use the same figure, so the first case's components are removed before the
        // second adds its own. The poser goes first because it refers to the animator.
        scene.Destroy(poser);
        if (animator) scene.Destroy(animator);
        engine.Step();
    }
}

TEST_F(FigurePoserTest, work_and_jump_poses_move_the_parts_they_name) {
    FigurePoser* p = Poser(nullptr);
    p->poses = {{"Dig", FigurePoseKind::Dig},
                {"Hammer", FigurePoseKind::Hammer},
                {"Jump", FigurePoseKind::Jump}};
    struct Case {
        const char* state;
        float phase;
        bool leftArmUp, rightArmUp, legsTucked;
    };
    // An arm counts as up beyond 90, and the legs count as tucked when both exceed 20. For Hammer
    // at 0.55 only rightArm may pass 90, so a pose that lifted both arms would fail.
    const Case cases[] = {
        {"Dig", 0.55f, true, true, false},      // both arms high before the chop
        {"Hammer", 0.55f, false, true, false},  // only the striking arm
        {"Jump", 0.5f, true, true, true},
        {"Swim", 0.5f, false, false, false},  // not listed: at rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const FigurePose pose = p->PoseFor(c.state, c.phase);
        EXPECT_EQ(pose.leftArm > 90, c.leftArmUp);
        EXPECT_EQ(pose.rightArm > 90, c.rightArmUp);
        EXPECT_EQ(pose.leftLeg > 20 && pose.rightLeg > 20, c.legsTucked);
    }
    // The chop ends low: at the end of the clip the arms are down again.
    EXPECT_LT(p->PoseFor("Dig", 0.9f).rightArm, 30);
}

TEST_F(FigurePoserTest, talking_beats_one_hand_while_the_other_rests_and_the_feet_stay_put) {
    FigurePoser* p = Poser(nullptr);
    p->poses = {{"Talk", FigurePoseKind::Talk}};
    const FigurePose beat = p->PoseFor("Talk", 0.25f);
    const FigurePose between = p->PoseFor("Talk", 0.5f);
    EXPECT_NEAR(beat.rightArm, p->talkArmRaise, 1e-3f);
    EXPECT_NEAR(between.rightArm, p->talkArmLow, 1e-3f);
    EXPECT_NEAR(p->PoseFor("Talk", 0.75f).rightArm, p->talkArmRaise, 1e-3f);  // two beats a clip
    // Both phases must give the same values here, which shows that these limbs do not follow the
    // beat.
    for (const FigurePose& pose : {beat, between}) {
        EXPECT_EQ(pose.leftArm, p->talkArmLow);
        EXPECT_EQ(pose.leftLeg, 0);
        EXPECT_EQ(pose.rightLeg, 0);
    }
}

}  // namespace
}  // namespace tt
