/*
 * Plays the camera code on a scene built by hand: following a carrier, queued shots, shakes, a
 * target indicator and a label that faces the camera. The fixture creates its objects while waking
 * is suspended, so a test can still change fields before Build() lets the components wake. After
 * that StepTo() advances the engine to a frame count, and the outcome is read mostly from the
 * virtual cameras, where priority 1 marks the one to be shown and 0 those that yield. Bad setup
 * data is checked through the warnings it logs.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game_types.h"
#include "camera/camera_controller.h"
#include "camera/camera_looker.h"
#include "camera/indicator.h"
#include "camera/orbicam_controller.h"
#include "core/settings.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/camera_noise.h"
#include "platform/camera/camera_rig.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"
#include "player/player_controller.h"

namespace tt {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        // Nothing wakes before Build(), so the references set below, and whatever a test changes
        // afterwards, are in place by the time the components read them.
        scene.SuspendWaking();
        SceneObject* setups = scene.CreateObject("Setups");
        setups->SetActive(false);
        noise = scene.CreateObject("Shake", setups)->AddComponent<CameraNoiseProfile>();
        noise->positionAmplitude = {0.2f, 0.2f, 0};
        noise->positionFrequency = {8, 9, 0};

        auto* brain = scene.CreateObject("Main Camera")->AddComponent<CameraBrain>();
        // A cut of zero length leaves no blend to wait out, so tests can look at the rig one frame
        // after a switch.
        brain->defaultBlend = {CameraBlendCurve::Cut, 0};
        walker = scene.CreateObject("Walker");
        car = scene.CreateObject("Car");
        car->SetPosition({10, 0, 0});
        walkerCam = Camera("WalkerCam", {0, 5, -5}, walker);  // starts under its carrier
        carCam = Camera("CarCam", {10, 5, -5});
        commonCam = Camera("CommonCam", {0, 20, 0});
        holder = scene.CreateObject("Cams");
        placeA = Place("PlaceA", {30, 4, 0});
        placeB = Place("PlaceB", {-30, 4, 0});

        SceneObject* rig = scene.CreateObject("CameraRig");
        follow = rig->AddComponent<CameraController>();
        follow->followSpeed = 6;
        orbicam = rig->AddComponent<OrbicamController>();
        orbicam->cameraController = follow;
        orbicam->camsHolder = holder;
        orbicam->commonCameraHelper.virtualCam = commonCam;
        // The order matters: entry 0 is the walker and entry 1 the car, and tests address them by
        // index. The offset is left empty because the rig works it out at start as camera minus
        // target: (10, 5, -5) minus the car's (10, 0, 0) gives (0, 5, -5), the same as for the
        // walker.
        orbicam->mainCameraHelpersList = {{walker, walkerCam, {}}, {car, carCam, {}}};
    }

    // Ends the setup. Fields changed before this call are seen at waking; changes made later act
    // on a running rig.
    void Build() { scene.ResumeWaking(); }

    VirtualCamera* Camera(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent);
        o->SetPosition(position);
        o->SetEulerAngles({45, 0, 0});
        auto* c = o->AddComponent<VirtualCamera>();
        // Each camera gets the shared profile and can therefore be shaken, until a test takes its
        // profile away.
        c->noise.profile = noise;
        return c;
    }
    SceneObject* Place(const std::string& name, Vec3 position) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        o->SetEulerAngles({30, 90, 0});
        return o;
    }
    // Matches any part of the text, but only at warning level, in all that was logged since
    // SetUp() cleared the log. It cannot tell at which frame the warning came.
    bool HasWarning(const std::string& part) const {
        for (const LogLine& l : log::Lines())
            if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Frames of 1/60 s of real time until `frame` since the test began.
    void StepTo(int frame) {
        // The argument is an absolute frame, not a number to add: StepTo(3) after StepTo(1) runs
        // two frames, and a frame already reached runs none.
        while (frames < frame) {
            engine.Step();
            ++frames;
        }
    }
    // Both shots give the same priorities, so the position is what tells a shot of one place from
    // a shot of the other.
    bool CommonShows(SceneObject* place) const {
        return commonCam->priority == 1 && walkerCam->priority == 0 &&
               Distance(commonCam->object().position(), place->position()) < 1e-4f;
    }
    bool WalkerLive() const { return walkerCam->priority == 1 && commonCam->priority == 0; }

    // Must stay declared before `scene`, which is bound to a part of it; members are initialised
    // in declaration order.
    Engine engine;
    Scene& scene = engine.scene();
    int frames = 0;
    CameraNoiseProfile* noise = nullptr;
    SceneObject* walker = nullptr;
    SceneObject* car = nullptr;
    VirtualCamera* walkerCam = nullptr;
    VirtualCamera* carCam = nullptr;
    VirtualCamera* commonCam = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* placeA = nullptr;
    SceneObject* placeB = nullptr;
    CameraController* follow = nullptr;
    OrbicamController* orbicam = nullptr;
};

TEST_F(CameraTest, start_follows_the_first_carrier_and_switching_carriers_moves_the_priorities) {
    Build();
    StepTo(1);
    // The camera was created under the walker and would move rigidly with it there. Under the
    // holder, only the follow code carries it along.
    EXPECT_EQ(walkerCam->object().parent(), holder);
    EXPECT_EQ(orbicam->mainCameraHelpersList[0].offset, (Vec3{0, 5, -5}));
    EXPECT_EQ(walkerCam->priority, 1);
    EXPECT_EQ(carCam->priority, 0);
    EXPECT_EQ(engine.cameraRig().liveCamera(), walkerCam);

    car->SetPosition({12, 0, 3});  // the car camera snaps to its offset at once
    const CameraHelper carHelper = orbicam->mainCameraHelpersList[1];
    follow->SetTargetChar(carHelper);
    // Target (12, 0, 3) plus offset (0, 5, -5). No frame runs between the call and this check, so
    // the jump comes from SetTargetChar() itself and not from the gradual follow.
    EXPECT_EQ(carCam->object().position(), (Vec3{12, 5, -2}));
    EXPECT_EQ(carCam->priority, 1);
    EXPECT_EQ(walkerCam->priority, 0);
    EXPECT_EQ(commonCam->priority, 0);
    EXPECT_EQ(orbicam->activeCameraHelper.virtualCam.get(), carCam);
    StepTo(2);
    EXPECT_EQ(engine.cameraRig().liveCamera(), carCam);
}

TEST_F(CameraTest, the_follow_closes_the_gap_at_the_follow_rate_and_leaves_the_rotation) {
    Build();
    StepTo(1);
    const Quat turned = walkerCam->object().rotation();
    // A gap of exactly 1 makes the distance covered equal to the factor: a tenth of the way puts
    // the camera at x = 0.1.
    walker->SetPosition({1, 0, 0});
    StepTo(2);  // factor 6 * 1/60 = 0.1 of the gap
    EXPECT_NEAR(walkerCam->object().position().x, 0.1f, 1e-4f);
    EXPECT_EQ(walkerCam->object().rotation(), turned);
}

TEST_F(CameraTest, queued_shots_play_one_after_another_in_real_time_for_the_first_calls_hold) {
    Build();
    StepTo(1);
    engine.time().SetTimeScale(2);  // real-time waits do not follow it
    orbicam->CameraTransitionToCommonCMHelper(placeA, 2);
    orbicam->CameraTransitionToCommonCMHelper(placeB, 5);  // waits, and keeps the 2 s hold
    EXPECT_TRUE(orbicam->camTransitionInProgress);
    StepTo(3);
    EXPECT_TRUE(CommonShows(placeA));
    EXPECT_EQ(commonCam->object().rotation(), placeA->rotation());
    // Counted from frame 1, a hold of 2 s is 120 frames and ends near frame 121. Had the wait
    // followed the doubled time scale, it would be over near frame 61. The checks sit a few frames
    // to either side of each change, so a frame of delay does not matter.
    StepTo(115);
    EXPECT_TRUE(CommonShows(placeA));
    StepTo(125);  // hold of 2 s over
    EXPECT_TRUE(WalkerLive());
    StepTo(175);  // the 1 s gap
    EXPECT_TRUE(WalkerLive());
    StepTo(185);
    EXPECT_TRUE(CommonShows(placeB));
    StepTo(295);
    EXPECT_TRUE(CommonShows(placeB));
    // The second shot starts near frame 181 and ends near 301; with its own 5 s it would stay
    // until about 481.
    StepTo(305);  // 2 s again, not 5
    EXPECT_TRUE(WalkerLive());
    // The gap of 1 s follows the last shot too, so the queue counts as busy until about frame 361.
    EXPECT_TRUE(orbicam->camTransitionInProgress);
    StepTo(370);
    EXPECT_FALSE(orbicam->camTransitionInProgress);
    EXPECT_TRUE(orbicam->targetesList.empty());
}

TEST_F(CameraTest, a_shake_waits_and_lasts_in_game_time) {
    Build();
    StepTo(1);
    engine.time().SetTimeScale(2);
    orbicam->StartShake(walkerCam, 3, 0.5f);  // 0.5 game s = 15 frames at double speed
    // The delay ends near frame 16 and the shake near frame 46, each with a check before and
    // after. In real time the delay alone would take 30 frames, and the gain would still be 0 at
    // frame 20.
    StepTo(11);
    EXPECT_FLOAT_EQ(walkerCam->noise.amplitudeGain, 0);
    StepTo(20);
    EXPECT_FLOAT_EQ(walkerCam->noise.amplitudeGain, 3);
    StepTo(40);  // 1 game s = 30 frames
    EXPECT_FLOAT_EQ(walkerCam->noise.amplitudeGain, 3);
    StepTo(50);
    EXPECT_FLOAT_EQ(walkerCam->noise.amplitudeGain, 0);

    orbicam->StartShake(carCam, 2, 0);  // no delay: at once
    EXPECT_FLOAT_EQ(carCam->noise.amplitudeGain, 2);
}

struct SpoiltData {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    void (*spoil)(OrbicamController&, CameraController&);
    const char* warning;
};

void EmptyList(OrbicamController& o, CameraController&) {
    o.mainCameraHelpersList.clear();
}
void IndexPastTheEnd(OrbicamController&, CameraController& c) {
    // The fixture has two helpers, so 2 is the first index outside the list.
    c.firstCameraHelperIndex = 2;
}
void NegativeIndex(OrbicamController&, CameraController& c) {
    // A check against the size of the list alone would have to treat this one with care; it needs
    // a lower bound as well.
    c.firstCameraHelperIndex = -1;
}
void HelperWithoutTarget(OrbicamController& o, CameraController&) {
    o.mainCameraHelpersList[0].target.reset();
}
std::string SpoiltName(const ::testing::TestParamInfo<SpoiltData>& p) {
    return p.param.name;
}

class IncompleteCameraData : public CameraTest, public ::testing::WithParamInterface<SpoiltData> {};

TEST_P(IncompleteCameraData, warns_and_leaves_the_camera_where_it_is) {
    // Has to come before Build(), so that the rig starts on the damaged data.
    GetParam().spoil(*orbicam, *follow);
    const Vec3 before = walkerCam->object().position();
    Build();
    // Several frames, so that the follow code also runs without a usable helper, not just the
    // start.
    StepTo(3);
    EXPECT_TRUE(HasWarning(GetParam().warning)) << GetParam().warning;
    EXPECT_EQ(walkerCam->object().position(), before);
    EXPECT_EQ(walkerCam->priority, 0);
}

INSTANTIATE_TEST_SUITE_P(
    CameraTest, IncompleteCameraData,
    ::testing::Values(SpoiltData{"empty_list", EmptyList, "mainCameraHelpersList is empty"},
                      SpoiltData{"first_index_past_the_end", IndexPastTheEnd,
                                 "firstCameraHelperIndex 2 is outside"},
                      SpoiltData{"negative_first_index", NegativeIndex,
                                 "firstCameraHelperIndex -1 is outside"},
                      SpoiltData{"first_helper_without_a_target", HelperWithoutTarget,
                                 "has no target or no virtual camera"}),
    SpoiltName);

TEST_F(CameraTest, a_camera_without_a_noise_stage_is_not_shaken_and_says_so) {
    walkerCam->noise.profile.reset();
    Build();
    StepTo(1);
    // With no delay the outcome can be read straight after the call.
    orbicam->StartShake(walkerCam, 3, 0);
    EXPECT_FLOAT_EQ(walkerCam->noise.amplitudeGain, 0);
    EXPECT_TRUE(HasWarning("has no noise stage"));
    orbicam->StartShakeOf(placeA, 3, 0);  // level data naming an object without a camera
    EXPECT_TRUE(HasWarning("has no virtual camera to shake"));
}

TEST_F(CameraTest, the_developer_key_follows_the_car_and_a_missing_car_helper_only_warns) {
    SceneObject* character = scene.CreateObject("Character");
    character->AddComponent<PlayerController>();
    Build();
    // This is static and outlives the test, so it is put back at the end. The checks in between
    // are EXPECTs, which do not return early, and the reset is reached even when one fails.
    Settings::developerModeForced = true;
    StepTo(1);
    engine.input().PressKey("E");
    StepTo(2);
    EXPECT_EQ(carCam->priority, 1);
    EXPECT_EQ(walkerCam->priority, 0);

    // Drops the car's entry, so the next key press asks for an index that is gone.
    orbicam->mainCameraHelpersList.resize(1);
    engine.input().PressKey("E");
    StepTo(3);
    EXPECT_TRUE(HasWarning("no camera helper 1"));
    Settings::developerModeForced = false;
}

TEST_F(CameraTest, an_indicator_points_at_a_far_target_and_hides_when_near_or_without_one) {
    SceneObject* arrow = scene.CreateObject("Arrow", walker);
    arrow->SetActive(false);
    auto* indicator = walker->AddComponent<Indicator>();
    indicator->indicatorObj = arrow;
    indicator->distanceToHide = 3;
    SceneObject* goal = scene.CreateObject("Goal");
    goal->SetPosition({0, 50, 2});  // high above but near on the ground plane
    indicator->target = goal;
    Build();
    StepTo(1);
    // The goal is 2 away on the ground, under the limit of 3, although it is 50 up.
    EXPECT_FALSE(arrow->activeSelf());

    goal->SetPosition({10, 0, 0});
    StepTo(2);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_TRUE(engine.tweens().IsTweening(*arrow, TweenProperty::Scale));  // the punch
    EXPECT_GT(arrow->forward().x, 0.99f);

    // At 10 away the goal is now past the far limit of 8, so the arrow would show only between 3
    // and 8.
    indicator->haveMaxDistance = true;
    indicator->maxDistanceToHide = 8;
    StepTo(3);
    EXPECT_FALSE(arrow->activeSelf());
    indicator->haveMaxDistance = false;  // the far limit no longer applies
    StepTo(4);
    EXPECT_TRUE(arrow->activeSelf());

    indicator->target.reset();
    StepTo(5);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(CameraTest, a_looker_faces_the_main_camera) {
    SceneObject* label = scene.CreateObject("Label");
    label->SetPosition({0, 0, 10});
    label->AddComponent<CameraLooker>();
    Build();
    StepTo(3);
    const Vec3 toCamera = (engine.cameraRig().position() - label->position()).Normalized();
    // Both vectors have length 1, so a product near 1 means the label faces towards the camera;
    // facing away would give -1.
    EXPECT_NEAR(Dot(label->forward(), toCamera), 1, 1e-4f);
}

}  // namespace
}  // namespace tt
