// The car of a small level (tests/camera/fixtures/car_level.json): getting in
// at its door pads, driving it with the joystick over pads, a site and into
// a fence, and getting out at its two stops, on a real save file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/car_controller.h"
#include "camera/car_stop_point.h"
#include "camera/orbicam_controller.h"
#include "platform/animation/animator.h"
#include "platform/camera/virtual_camera.h"
#include "platform/ui/input.h"
#include "sites/construction.h"
#include "sites/economy_level_fixture.h"
#include "sites/trigger_point.h"

namespace tt {
namespace {

// Drives the level through its joystick and pads. The active index is 0 while the character has
// the joystick and 1 while the car has it; most tests board with GetIn() first and then steer with
// DriveUntil().
class CarTest : public EconomyLevelTest {
protected:
    // GoogleTest runs the constructor before SetUp(), so the level's name is known by then.
    CarTest() {
        levelDir_ = "tests/camera/fixtures/";
        levelFile_ = "car_level.json";
    }

    // Read anew at each call, so a test that restarts the level does not go on with a car from
    // before.
    CarController& car() { return *CarController::instance; }
    SceneObject& carObject() { return car().object(); }
    int active() { return GameController::instance->activePlayerIndex; }
    int Priority(const std::string& cam) { return Get<VirtualCamera>("Cams/" + cam)->priority; }
    bool Shown(const std::string& path) { return Find(path)->activeInHierarchy(); }
    void Joystick(Vec2 axes) { engine().input().SetJoystickAxes(axes); }

    // Walks onto the left door pad and waits out the boarding.
    void GetIn() {
        Teleport(Find("Car/DoorLeft")->position());
        // ASSERT_TRUE compiles only in a function returning void, so GetIn() cannot hand back its
        // success as DriveUntil() does.
        ASSERT_TRUE(StepUntil([&] { return active() == 1; }, 1)) << "the door pad never filled";
        StepSeconds(0.6f);  // punch and jump
    }
    // Drives with `axes` until `done` holds (at most `seconds`), then lets go.
    template <class F>
    bool DriveUntil(Vec2 axes, F done, float seconds) {
        Joystick(axes);
        const bool ok = StepUntil(done, seconds);
        // Released on a timeout as well; otherwise the axes would stay set for whatever the test
        // steps next.
        Joystick({});
        return ok;
    }
    bool Parked() { return active() == 0 && Shown("Player"); }
};

TEST_F(CarTest, a_door_pad_left_before_it_fills_shows_the_car_and_then_the_character_again) {
    EXPECT_EQ(Priority("PlayerCam"), 1);
    Teleport(Find("Car/DoorLeft")->position());
    EXPECT_EQ(Priority("CarCam"), 1);
    EXPECT_EQ(Priority("PlayerCam"), 0);
    StandAway();
    EXPECT_EQ(Priority("PlayerCam"), 1);
    EXPECT_EQ(Priority("CarCam"), 0);
    // Waiting on after the pad was left gives a boarding that had not been called off time to show
    // as index 1.
    StepSeconds(0.5f);
    EXPECT_EQ(active(), 0);
    EXPECT_TRUE(Shown("Player"));
    EXPECT_TRUE(Shown("Car/DoorLeft"));
}

TEST_F(CarTest, getting_in_hands_the_joystick_to_the_car_and_seats_the_driver) {
    GetIn();
    EXPECT_EQ(active(), 1);
    EXPECT_FALSE(Shown("Player"));
    EXPECT_TRUE(Shown("Car/Driver"));
    EXPECT_TRUE(Shown("Car/DoorOpener"));
    EXPECT_FALSE(Shown("Car/DoorLeft"));
    EXPECT_FALSE(Shown("Car/DoorRight"));
    EXPECT_EQ(Priority("CarCam"), 1);
    EXPECT_EQ(CountCalls("particles", "Play DriverSmoke"), 1u);

    const Vec3 before = carObject().position();
    // Axes (0, 1) drive towards +z: z has to grow by more than 2 while x holds within 0.05.
    ASSERT_TRUE(DriveUntil(
        {0, 1}, [&] { return carObject().position().z > before.z + 2; }, 2));
    EXPECT_NEAR(carObject().position().x, before.x, 0.05f);
    // The door pad belongs to the car and has moved along z with it, so only x can be compared
    // with where the character got in.
    EXPECT_NEAR(playerObject().position().x, Find("Car/DoorLeft")->position().x, 2.5f)
        << "the character stayed where it got in";
}

TEST_F(CarTest, a_drive_triggers_the_pads_that_serve_the_car_and_no_others) {
    GetIn();
    ASSERT_TRUE(DriveUntil(
        {0, 1}, [&] { return Shown("CarOnlyPad/Entered"); }, 3));
    // Keeps the same heading, so the car rolls off the pad it has just entered and the pad's other
    // list gets its turn.
    ASSERT_TRUE(DriveUntil(
        {0, 1}, [&] { return carObject().position().z > 0.5f; }, 3));
    EXPECT_TRUE(Shown("CarOnlyPad/Left"));
    EXPECT_FALSE(Shown("WalkerOnlyPad/Entered"))
        << "a pad for the character alone fired for the car";
}

TEST_F(CarTest, getting_out_at_a_stop_parks_the_car_and_sets_the_character_on_the_ground) {
    struct Case {
        const char* stop;
        Vec2 axes;
    };
    // Either stop ends the drive, not one in particular.
    for (const Case& c : {Case{"StopA", {0, 1}}, Case{"StopB", {0, -1}}}) {
        SCOPED_TRACE(c.stop);
        Restart();
        GetIn();
        ASSERT_TRUE(DriveUntil(
            c.axes, [&] { return active() == 0 || Parked(); }, 6));
        StepSeconds(0.6f);  // parking
        ASSERT_TRUE(Parked());
        SceneObject* park = Find(std::string(c.stop) + "/Park");
        EXPECT_NEAR(Distance(carObject().position(), park->position()), 0, 1e-3f);
        // The absolute value accepts a car parked facing either way along the stop: 1 and -1 both
        // pass, while standing crosswise gives 0.
        EXPECT_NEAR(std::fabs(Dot(carObject().forward(), park->forward())), 1, 1e-3f);
        EXPECT_EQ(car().activeCarStopPoint.get(), Get<CarStopPoint>(c.stop));

        // The spawn point moves with the car, so it is read only after parking. Its x and z are
        // where the character must stand; the height is checked against the ground instead.
        const Vec3 spawn = Find("Car/SpawnPoint")->position();
        EXPECT_NEAR(playerObject().position().x, spawn.x, 1e-3f);
        EXPECT_NEAR(playerObject().position().z, spawn.z, 1e-3f);
        EXPECT_NEAR(playerObject().position().y, 0, 0.05f) << "not at the driver's seat height";
        EXPECT_TRUE(Shown("Car/Driver"));
        EXPECT_TRUE(Shown("Car/DoorLeft"));
        EXPECT_FALSE(Shown(std::string(c.stop) + "/Pad"));
        EXPECT_EQ(Priority("PlayerCam"), 1);
        // The flag must be off again once the drive is over, or the car would stay in its moving
        // animation.
        EXPECT_FALSE(Get<Animator>("Car")->GetBool("Move"));
        // The character walks again; the car stays.
        const Vec3 carAt = carObject().position();
        Joystick({1, 0});
        StepSeconds(0.3f);
        Joystick({});
        EXPECT_GT(Distance(playerObject().position(), spawn), 0.3f);
        EXPECT_NEAR(Distance(carObject().position(), carAt), 0, 1e-3f);
    }
}

TEST_F(CarTest, a_stop_shows_its_pad_again_once_the_car_has_driven_away_from_it) {
    GetIn();
    ASSERT_TRUE(DriveUntil(
        {0, 1}, [&] { return active() == 0; }, 6));
    StepSeconds(0.6f);
    ASSERT_FALSE(Shown("StopA/Pad"));
    GetIn();
    ASSERT_TRUE(DriveUntil(
        {0, -1}, [&] { return Distance(carObject().position(), Find("StopA")->position()) > 8; },
        4));
    // Still hidden at a distance of just over 8, and shown only beyond 10: the two checks enclose
    // the distance at which the pad comes back.
    EXPECT_FALSE(Shown("StopA/Pad"));
    ASSERT_TRUE(DriveUntil(
        {0, -1}, [&] { return Shown("StopA/Pad"); }, 2));
    EXPECT_GT(Distance(carObject().position(), Find("StopA")->position()), 10);
}

TEST_F(CarTest, a_site_driven_onto_takes_money_from_the_ledger) {
    ledger().UpdateMoneyCount(60);
    // The bridge lies west of the car's stand.
    GetIn();
    ASSERT_TRUE(DriveUntil(
        {-1, 0}, [&] { return carObject().position().x < 16; }, 2));
    const Vec3 site = Find("Island1/Bridge")->position();
    // Takes only x and z from the site; the height of 0 keeps the car on the ground.
    carObject().SetPosition({site.x, 0, site.z});  // a short cut past the wall
    StepSeconds(1.5f);
    // Less in the ledger and more at the site together show that the money went into the building.
    EXPECT_LT(ledger().moneyCount, 60);
    EXPECT_GT(Get<Construction>("Island1/Bridge")->constructionHaveItems, 0);
}

TEST_F(CarTest, running_into_something_breakable_makes_sparks_and_a_plain_wall_none) {
    GetIn();
    ASSERT_TRUE(DriveUntil(
        {-1, 0}, [&] { return carObject().position().x < 16.5f; }, 3));
    StepSeconds(0.5f);
    EXPECT_EQ(CountCalls("particles", "Play Sparks"), 0u) << "the wall is not breakable";
    // Calls are counted from the whole record, and the count was 0 just above, so the first one
    // seen here comes from the drive towards the fence.
    ASSERT_TRUE(DriveUntil(
        {1, 0}, [&] { return CountCalls("particles", "Play Sparks") > 0; }, 4));
    EXPECT_LT(carObject().position().x, 26) << "the fence still stands in the way";
}

TEST_F(CarTest, a_camera_rig_without_a_view_of_the_car_is_reported_and_the_car_still_drives) {
    // Cuts the list down to the character's entry as part of the restart, so the warning about
    // entry 1 is already in the log when Restart() returns.
    Restart([&] { Get<OrbicamController>("CameraRig")->mainCameraHelpersList.resize(1); });
    EXPECT_TRUE(HasWarning("no camera helper 1"));
    GetIn();
    EXPECT_EQ(active(), 1);
    EXPECT_EQ(Priority("PlayerCam"), 1) << "the view stays where it was";
    // Holds the same heading that reaches StopA in the other tests, so a drive without its own
    // view has to end in the same way.
    ASSERT_TRUE(DriveUntil(
        {0, 1}, [&] { return active() == 0; }, 6));
    StepSeconds(0.6f);
    EXPECT_TRUE(Parked());
}

}  // namespace
}  // namespace tt
