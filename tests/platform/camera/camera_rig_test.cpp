/*
 * Runs whole engines step by step to check which virtual camera is live, how the view travels when
 * that changes, and how noise is added on top. A CameraBrain on the main camera's object supplies
 * the blend settings, VirtualCamera components compete by priority, and the engine's CameraRig
 * holds the resulting view. Changes to priorities or enabled state are read back after a step, so
 * the tests alter something, step, then look at the rig. Expected positions follow from counting
 * steps of 0.125 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/camera_brain.h"
#include "platform/camera/camera_noise.h"
#include "platform/camera/camera_rig.h"
#include "platform/camera/camera_types.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

class CameraRigTest : public ::testing::Test {
protected:
    // An eighth of a second is exact in binary, so four steps add up to exactly 0.5 s and blend
    // progress can be compared without drift.
    static constexpr float kStep = 0.125f;

    void SetUp() override { RegisterCameraTypes(); }

    VirtualCamera* NewCamera(const char* name, Vec3 position, int priority) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        // The camera counts as enabled from here, so among equal priorities the order of NewCamera
        // calls decides who is the latest.
        auto* c = o->AddComponent<VirtualCamera>();
        c->priority = priority;
        return c;
    }

    CameraBrain* NewBrain(CameraBlendCurve curve, float time) {
        SceneObject* o = scene.CreateObject("Main Camera");
        auto* b = o->AddComponent<CameraBrain>();
        b->defaultBlend = {curve, time};
        return b;
    }

    Engine engine{EngineConfig{12345, kStep}};
    Scene& scene = engine.scene();
    CameraRig& rig = engine.cameraRig();
};

TEST_F(CameraRigTest, the_highest_priority_active_camera_is_live_and_ties_go_to_the_latest) {
    // With cuts, one step is enough for the position to show the new camera.
    NewBrain(CameraBlendCurve::Cut, 0);
    VirtualCamera* player = NewCamera("Player", {0, 5, -5}, 1);
    VirtualCamera* car = NewCamera("Car", {20, 5, -5}, 0);
    VirtualCamera* common = NewCamera("Common", {50, 5, -5}, 0);
    engine.Step();
    EXPECT_EQ(rig.liveCamera(), player);
    EXPECT_EQ(rig.position(), (Vec3{0, 5, -5}));

    common->priority = 1;  // a tie: the one enabled later wins
    engine.Step();
    EXPECT_EQ(rig.liveCamera(), common);

    player->object().SetActive(false);
    player->object().SetActive(true);  // enabled again: now the latest
    engine.Step();
    EXPECT_EQ(rig.liveCamera(), player);

    car->priority = 2;
    engine.Step();
    EXPECT_EQ(rig.liveCamera(), car);
    // Player and Common are left tied at 1, and Player still wins because it was the last of the
    // two to be enabled.
    car->SetEnabled(false);
    engine.Step();
    EXPECT_EQ(rig.liveCamera(), player);
    EXPECT_EQ(rig.position(), (Vec3{0, 5, -5})) << "a cut";
}

TEST_F(CameraRigTest, a_change_of_live_camera_blends_over_the_blend_time) {
    struct Case {
        CameraBlendCurve curve;
        float halfWayWeight;
    };
    for (Case c : {Case{CameraBlendCurve::Linear, 0.5f}, Case{CameraBlendCurve::EaseInOut, 0.5f}}) {
        // A separate engine for each curve means both cases begin with no live camera, which the
        // first-camera check below depends on.
        Engine e{EngineConfig{1, kStep}};
        Scene& s = e.scene();
        SceneObject* main = s.CreateObject("Main Camera");
        main->AddComponent<CameraBrain>()->defaultBlend = {c.curve, 1.0f};
        SceneObject* ao = s.CreateObject("A");
        auto* a = ao->AddComponent<VirtualCamera>();
        a->priority = 1;
        SceneObject* bo = s.CreateObject("B");
        bo->SetPosition({8, 0, 0});
        bo->SetEulerAngles({0, 90, 0});
        auto* b = bo->AddComponent<VirtualCamera>();
        e.Step();
        ASSERT_EQ(e.cameraRig().liveCamera(), a);
        EXPECT_FALSE(e.cameraRig().isBlending()) << "the first camera is a cut";

        b->priority = 2;
        // The step that notices the new priority already advances the blend, so four steps give 4
        // x 0.125 = 0.5 s.
        e.StepFrames(4);  // half of 1 s
        EXPECT_TRUE(e.cameraRig().isBlending());
        EXPECT_FLOAT_EQ(e.cameraRig().blendProgress(), 0.5f);
        // Both curves pass through 0.5 at the middle, so A at 0 and B at 8 give x = 4 either way.
        EXPECT_NEAR(e.cameraRig().position().x, 8 * c.halfWayWeight, 1e-4);
        EXPECT_NEAR(e.cameraRig().rotation().ToEuler().y, 45, 1e-2);
        EXPECT_EQ(main->position(), e.cameraRig().position()) << "the main camera shows the output";

        // Seven steps make 0.875 s, still inside the blend; the eighth reaches 1 s and must end
        // it.
        e.StepFrames(3);
        EXPECT_TRUE(e.cameraRig().isBlending());
        e.Step();
        EXPECT_FALSE(e.cameraRig().isBlending());
        EXPECT_EQ(e.cameraRig().position(), (Vec3{8, 0, 0}));
        EXPECT_NEAR(e.cameraRig().forward().x, 1, 1e-5) << "B looks along x";
        // A yaw of 90 degrees turns forward from +z to +x, which takes right from +x to -z.
        EXPECT_NEAR(e.cameraRig().right().z, -1, 1e-5);
    }
}

TEST_F(CameraRigTest, the_ease_in_out_curve_is_slow_at_both_ends) {
    EXPECT_FLOAT_EQ(BlendWeight(CameraBlendCurve::EaseInOut, 0), 0);
    EXPECT_LT(BlendWeight(CameraBlendCurve::EaseInOut, 0.25f), 0.25f);
    EXPECT_GT(BlendWeight(CameraBlendCurve::EaseInOut, 0.75f), 0.75f);
    EXPECT_FLOAT_EQ(BlendWeight(CameraBlendCurve::EaseInOut, 1), 1);
}

TEST_F(CameraRigTest, a_pair_override_picks_the_blend_and_a_cut_is_immediate) {
    CameraBrain* brain = NewBrain(CameraBlendCurve::Linear, 1);
    // The first entry matches one named pair, while "Any" accepts whichever camera is being left.
    // Going to Common is therefore a cut, and coming back to Player takes 0.5 s instead of the
    // default 1 s.
    brain->customBlends = {{"Player", "Common", CameraBlendCurve::Cut, 0},
                           {"Any", "Player", CameraBlendCurve::Linear, 0.5f}};
    VirtualCamera* player = NewCamera("Player", {0, 0, 0}, 1);
    VirtualCamera* common = NewCamera("Common", {10, 0, 0}, 0);
    engine.Step();
    common->priority = 2;
    engine.Step();
    EXPECT_FALSE(rig.isBlending());
    EXPECT_EQ(rig.position(), (Vec3{10, 0, 0}));

    common->priority = 0;
    engine.StepFrames(2);  // 0.25 s of 0.5 s
    EXPECT_EQ(rig.liveCamera(), player);
    // Half of the 0.5 s blend from 10 to 0; the default time of 1 s would have given 7.5.
    EXPECT_NEAR(rig.position().x, 5, 1e-4);
    EXPECT_EQ(brain->BlendBetween(common, nullptr).time, 1) << "no match: the default";
}

TEST_F(CameraRigTest, a_blend_interrupted_half_way_starts_from_where_the_view_is) {
    NewBrain(CameraBlendCurve::Linear, 1);
    VirtualCamera* a = NewCamera("A", {0, 0, 0}, 1);
    VirtualCamera* b = NewCamera("B", {8, 0, 0}, 0);
    engine.Step();
    b->priority = 2;
    engine.StepFrames(4);
    ASSERT_NEAR(rig.position().x, 4, 1e-4);
    // Dropping below A's priority of 1 reverses the choice while the first blend is only half
    // done.
    b->priority = 0;  // back to A
    engine.StepFrames(4);
    EXPECT_EQ(rig.liveCamera(), a);
    // Had the new blend started from B's own place at 8, this would read 4 and the view would have
    // jumped.
    EXPECT_NEAR(rig.position().x, 2, 1e-4) << "half way from 4 back to 0";
}

TEST_F(CameraRigTest, noise_shakes_only_while_the_amplitude_gain_is_set) {
    SceneObject* setups = scene.CreateObject("Setups");
    // The profile is a component on an object of its own, and the camera only points to it, so it
    // has to outlive its use by the camera.
    auto* profile = scene.CreateObject("Shake", setups)->AddComponent<CameraNoiseProfile>();
    profile->positionAmplitude = {0.5f, 0.5f, 0};
    profile->positionFrequency = {3, 4, 0};
    profile->rotationAmplitude = {1, 1, 1};
    profile->rotationFrequency = {2, 2, 2};
    NewBrain(CameraBlendCurve::Cut, 0);
    VirtualCamera* cam = NewCamera("Player", {0, 5, -5}, 1);
    cam->noise.profile = profile;
    cam->noise.amplitudeGain = 0;
    for (int i = 0; i < 10; ++i) {
        engine.Step();
        // Compared exactly, since a gain of 0 must add nothing at all, not merely a small offset.
        ASSERT_EQ(rig.position(), (Vec3{0, 5, -5}));
        ASSERT_EQ(rig.rotation(), Quat::Identity());
    }

    cam->SetAmplitudeGain(2);
    float largest = 0;
    std::vector<float> xs;
    for (int i = 0; i < 16; ++i) {
        engine.Step();
        Vec3 offset = rig.position() - Vec3{0, 5, -5};
        largest = std::max(largest, offset.Length());
        // Kept so that the second engine below can be compared frame by frame.
        xs.push_back(offset.x);
    }
    EXPECT_GT(largest, 0.05f);
    // Each of x and y can reach 0.5 x 2 = 1, so the longest offset is the diagonal, about 1.414;
    // the small extra allows for rounding.
    EXPECT_LE(largest, 2 * 0.5f * std::sqrt(2.0f) + 1e-4f) << "within amplitude times gain";

    cam->SetAmplitudeGain(0);
    engine.Step();
    EXPECT_EQ(rig.position(), (Vec3{0, 5, -5})) << "still again at once";

    // Same seed, same game time: the same shake.
    Engine other{EngineConfig{999, kStep}};
    SceneObject* po = other.scene().CreateObject("Shake");
    auto* p2 = po->AddComponent<CameraNoiseProfile>();
    p2->positionAmplitude = profile->positionAmplitude;
    p2->positionFrequency = profile->positionFrequency;
    p2->rotationAmplitude = profile->rotationAmplitude;
    p2->rotationFrequency = profile->rotationFrequency;
    SceneObject* co = other.scene().CreateObject("Player");
    co->SetPosition({0, 5, -5});
    auto* c2 = co->AddComponent<VirtualCamera>();
    c2->noise.profile = p2;
    // The first engine had also run ten steps before its gain was raised. The shake follows game
    // time, so a different count here would compare different moments of it.
    other.StepFrames(10);
    c2->noise.amplitudeGain = 2;
    for (int i = 0; i < 16; ++i) {
        other.Step();
        // The camera stands at x = 0, so the output's x is the offset itself.
        ASSERT_FLOAT_EQ(other.cameraRig().position().x, xs[i]) << i;
    }
}

TEST_F(CameraRigTest, without_cameras_the_output_stays_where_it_is) {
    engine.StepFrames(3);  // no brain, no camera
    EXPECT_EQ(rig.liveCamera(), nullptr);
    EXPECT_EQ(rig.position(), Vec3::Zero());
    // With neither a brain nor a camera the rig reports the origin, looking along +z.
    EXPECT_EQ(rig.forward(), Vec3::Forward());

    CameraBrain* brain = NewBrain(CameraBlendCurve::EaseInOut, 2);
    brain->object().SetPosition({1, 2, 3});
    engine.StepFrames(3);
    EXPECT_EQ(rig.position(), (Vec3{1, 2, 3})) << "the main camera's own place";

    VirtualCamera* cam = NewCamera("Only", {5, 5, 5}, 0);
    engine.Step();
    EXPECT_EQ(rig.position(), (Vec3{5, 5, 5})) << "the first camera is a cut";
    // After its live camera is destroyed the rig must report null, yet keep the last view instead
    // of falling back to the main camera's earlier place at 1, 2, 3.
    scene.Destroy(&cam->object());
    engine.StepFrames(3);
    EXPECT_EQ(rig.liveCamera(), nullptr);
    EXPECT_EQ(rig.position(), (Vec3{5, 5, 5}));
    EXPECT_EQ(brain->object().position(), (Vec3{5, 5, 5}));
}

TEST_F(CameraRigTest, blends_run_in_game_time_unless_the_brain_ignores_the_time_scale) {
    CameraBrain* brain = NewBrain(CameraBlendCurve::Linear, 1);
    NewCamera("A", {0, 0, 0}, 1);
    VirtualCamera* b = NewCamera("B", {8, 0, 0}, 0);
    engine.Step();
    engine.time().SetTimeScale(0);
    b->priority = 2;
    engine.StepFrames(4);
    // Four paused steps add no blend time, although B is already the preferred camera.
    EXPECT_EQ(rig.position().x, 0) << "the game is paused";
    brain->ignoreTimeScale = true;
    engine.StepFrames(4);
    // Only the last four steps count, 0.5 s of 1 s; if the paused ones had counted too, the blend
    // would be over and x would be 8.
    EXPECT_NEAR(rig.position().x, 4, 1e-4);
}

}  // namespace
}  // namespace tt
