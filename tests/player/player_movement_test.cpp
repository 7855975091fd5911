/*
 * Walks a character through a small built scene one engine frame at a time and checks where it
 * goes, how fast, and what its flags and animator parameters say. The tests follow one path:
 * change a field or the joystick, step the engine, then read the player object, the movement
 * component or the shared movement manager. A frame counts as a sixtieth of a second, so the frame
 * counts below are times. Starts run inside the first step, so a test that changes set-up fields
 * does so before stepping, and one that calls the animations directly steps once first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/camera_rig.h"
#include "player_scene_fixture.h"

namespace tt {
namespace {

class PlayerMovementTest : public PlayerSceneFixture {
protected:
    // Lets the rig place the main camera, so movement reads its directions.
    void PlaceCamera(Vec3 euler) {
        camera->object().SetEulerAngles(euler);
        // One step is enough because the fixture's camera brain cuts to the virtual camera instead
        // of blending; with a timed blend the movement would read directions from halfway through
        // the turn.
        engine.Step();
    }
};

TEST_F(PlayerMovementTest, walking_follows_the_joystick_relative_to_the_camera) {
    struct Case {
        const char* name;
        Vec3 cameraEuler;
        Vec2 joystick;
        Vec3 perSecond;  // expected ground velocity at playerMoveSpeed 5
    };
    // About 3.54. It serves two cases: a camera pitched down by 45 degrees keeps cos 45 of its
    // forward direction along z, and a stick at (1, 1) is cut to length 1, which leaves 0.707 on
    // each axis.
    const float diagonal = 5 * std::sqrt(0.5f);
    const Case cases[] = {
        {"camera turned right, stick up", {0, 90, 0}, {0, 1}, {5, 0, 0}},
        {"camera straight, stick right", {0, 0, 0}, {1, 0}, {5, 0, 0}},
        {"camera tilted down, stick up: not flattened", {45, 0, 0}, {0, 1}, {0, 0, diagonal}},
        {"full diagonal, clamped to the unit circle", {0, 0, 0}, {1, 1}, {diagonal, 0, diagonal}},
    };
    // The four cases take 34 frames each, 136 in all or about 2.3 s, which is longer than the
    // fixture's wait of 1 s. Without this the later cases would walk at 7 instead of 5.
    gm->movementManager.speedUpAfterTime = 100;  // steady speed across the cases
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->SetPosition({0, 0, 0});
        PlaceCamera(c.cameraEuler);
        Joystick(c.joystick);
        // The first frame with the stick pushed is kept out of the measured distance.
        engine.Step();
        const Vec3 before = player->position();
        engine.StepFrames(30);
        const Vec3 moved = player->position() - before;
        // Thirty frames are half a second, so a speed of 5 must give 2.5 units. The tolerance is
        // smaller than one frame's walk of 5 / 60 = 0.083, so even a single lost or extra frame
        // fails.
        EXPECT_NEAR(moved.x, c.perSecond.x * 0.5f, 0.05f);
        EXPECT_NEAR(moved.z, c.perSecond.z * 0.5f, 0.05f);
        EXPECT_NEAR(moved.y, 0, 0.01f);  // gravity keeps it on the ground
        EXPECT_TRUE(movement->moving);
        EXPECT_TRUE(movement->isGrounded);
        // The stick is released and the stop is processed before the next case moves the character
        // and turns the camera.
        Joystick({});
        engine.StepFrames(2);
    }
}

TEST_F(PlayerMovementTest, the_character_turns_towards_where_it_walks) {
    Joystick({1, 0});
    engine.StepFrames(60);
    // A forward x above 0.99 means the character faces within about 8 degrees of +x. The turn gets
    // a full second, and 5 units of walking still end well inside the ground's edge at 10.
    EXPECT_GT(player->forward().x, 0.99f);
}

TEST_F(PlayerMovementTest, the_character_stops_at_the_edge_of_walkable_ground) {
    // At speed 5 a free walk of 60 frames would reach z = 13, so only the edge check can hold the
    // character back.
    player->SetPosition({0, 0, 8});
    Joystick({0, 1});
    engine.StepFrames(60);
    // The probe 0.8 ahead (half depth 0.2) leaves the ground at z = 10.
    const float stopped = player->position().z;
    // The near side of the probe is 0.8 - 0.2 = 0.6 ahead, so it last touches ground with the
    // character at 10 - 0.6 = 9.4. The limits lie 0.2 to either side, more than the 0.083 covered
    // in one frame.
    EXPECT_LT(stopped, 9.6f);
    EXPECT_GT(stopped, 9.2f);
    engine.StepFrames(30);
    // The stick is still held here, so an exact match shows that the character does not creep
    // outwards frame by frame.
    EXPECT_FLOAT_EQ(player->position().z, stopped);
    EXPECT_FALSE(movement->moving);
    EXPECT_FLOAT_EQ(movement->animSpeed, 1);  // still reads the joystick
}

TEST_F(PlayerMovementTest, a_character_that_leaves_the_ground_is_put_back_where_it_last_stood) {
    player->SetPosition({3, 0, 4});
    engine.StepFrames(10);  // stands, so the spot is known
    const Vec3 stood = player->position();
    // The ground ends at x = 10, so this spot has nothing below it and the fall starts at once.
    player->SetPosition({14, 0, 4});  // off the ground's side, as a sideways step at an edge
    engine.StepFrames(60);
    EXPECT_LT(player->position().y, -1.0f);  // falling: short falls are left alone
    // With the 60 frames before it this makes four seconds since leaving the ground, by which time
    // the fall has been noticed, reported and undone.
    engine.StepFrames(180);
    EXPECT_TRUE(HasWarning("fell off the ground"));
    EXPECT_NEAR(player->position().x, stood.x, 1e-3f);
    EXPECT_NEAR(player->position().z, stood.z, 1e-3f);
    EXPECT_NEAR(player->position().y, stood.y, 0.1f);
    // Another second catches a return to a spot that would only let the character drop again.
    engine.StepFrames(60);
    EXPECT_TRUE(movement->isGrounded);  // and it stays there
}

TEST_F(PlayerMovementTest, a_movement_that_is_not_the_active_carrier_stays_put) {
    // The fixture's movement has playerIndex 0, so with index 1 active the stick must not reach
    // it.
    gc->activePlayerIndex = 1;
    Joystick({0, 1});
    engine.StepFrames(30);
    EXPECT_FLOAT_EQ(player->position().z, 0);
}

TEST_F(PlayerMovementTest, walking_speeds_up_after_the_set_time_and_slows_at_the_first_stop) {
    MovementManager& m = gm->movementManager;
    Joystick({0, 1});
    engine.StepFrames(50);  // 0.83 s of walking
    // The wait is 1 s, so at 50 frames the speed is still the default.
    EXPECT_FLOAT_EQ(m.playerMoveSpeed, 5);
    EXPECT_FALSE(movement->canSpeedUp);
    engine.StepFrames(15);
    // 65 frames are 1.08 s, just past the wait, so the speed becomes 5 + 2 = 7. The step particles
    // change over together with it.
    EXPECT_FLOAT_EQ(m.playerMoveSpeed, 7);
    EXPECT_TRUE(movement->canSpeedUp);
    EXPECT_FALSE(pc->defaultStepParticle->activeSelf());
    EXPECT_TRUE(pc->speedUpStepParticle->activeSelf());

    Joystick({});
    engine.StepFrames(2);
    // Stopping has to undo the speed, the flag and the particles alike, since the next walk starts
    // from the default state again.
    EXPECT_FLOAT_EQ(m.playerMoveSpeed, 5);
    EXPECT_FALSE(movement->canSpeedUp);
    EXPECT_TRUE(pc->defaultStepParticle->activeSelf());
    EXPECT_FALSE(pc->speedUpStepParticle->activeSelf());
}

TEST_F(PlayerMovementTest, stopping_during_the_wait_does_not_restart_the_speed_up_timer) {
    MovementManager& m = gm->movementManager;
    Joystick({0, 1});
    engine.StepFrames(30);
    Joystick({});
    engine.StepFrames(10);
    // 40 frames, or 0.67 s, have passed since the first push, so neither walking nor standing has
    // used up the wait.
    EXPECT_FLOAT_EQ(m.playerMoveSpeed, 5);
    Joystick({0, 1});
    engine.StepFrames(25);  // 65 frames after the first one of movement
    // Had the stop restarted the timer, only 25 frames or 0.42 s would count here and the speed
    // would still be 5.
    EXPECT_FLOAT_EQ(m.playerMoveSpeed, 7);
}

TEST_F(PlayerMovementTest, a_parked_car_does_not_cancel_the_walking_speed_up) {
    // Waking is held back until the fields below are filled in; otherwise the car's components
    // would wake with no mover and no ground layer.
    scene().SuspendWaking();
    SceneObject* car = scene().CreateObject("Car");
    car->SetPosition({5, 0, -5});
    auto* carMover = car->AddComponent<CharacterMover>();
    carMover->center = {0, 1, 0};
    auto* carMovement = car->AddComponent<PlayerMovement>();
    // The car is not the active carrier and stands still, yet its movement shares the one movement
    // manager with the player. If standing still reset the speed there, the car would undo the
    // player's speed-up.
    carMovement->playerIndex = 1;
    carMovement->characterController = carMover;
    carMovement->groundLayer = LayerBit(kGroundLayer);
    scene().ResumeWaking();

    Joystick({0, 1});
    engine.StepFrames(70);
    EXPECT_FLOAT_EQ(gm->movementManager.playerMoveSpeed, 7);
    EXPECT_TRUE(pc->speedUpStepParticle->activeSelf());
    const Vec3 before = player->position();
    engine.Step();
    // The stored speed alone does not prove that it is used, so the distance of a single frame is
    // measured too: 7 / 60 = 0.117.
    EXPECT_NEAR(StepLength(before), 7.0f / 60.0f, 1e-3f);
}

TEST_F(PlayerMovementTest, movement_feeds_the_speed_parameter_and_one_idle_pose_per_stop) {
    Joystick({1, 1});
    engine.StepFrames(3);
    // The animator gets the raw stick length, 1.414 for (1, 1), although walking itself is limited
    // to length 1.
    EXPECT_NEAR(animator->GetFloat("speed"), std::sqrt(2.0f), 1e-4f);

    Joystick({});
    engine.StepFrames(2);
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0);
    const float pose = animator->GetFloat("IdleIndex");
    // The parameter is a float but has to hold a whole number from 0 to 3, one of four poses.
    EXPECT_EQ(pose, std::floor(pose));
    EXPECT_GE(pose, 0);
    EXPECT_LE(pose, 3);
    EXPECT_TRUE(animations->randomIdleOnce);

    animator->SetFloat("IdleIndex", 9);  // a marker: a second pick would overwrite it
    engine.StepFrames(5);
    EXPECT_FLOAT_EQ(animator->GetFloat("IdleIndex"), 9);

    Joystick({0, 1});
    engine.Step();
    // Walking clears the flag, which is what allows the next stop to pick a pose again.
    EXPECT_FALSE(animations->randomIdleOnce);
    Joystick({});
    engine.Step();
    // The marker 9 lies outside 0 to 3, so whichever pose is picked differs from it and the check
    // cannot fail by chance.
    EXPECT_NE(animator->GetFloat("IdleIndex"), 9);
}

// 0.1 is the boundary between standing and moving and belongs to neither side. Both starting
// values are tried because a branch that wrongly sets or clears the flag shows up with only one of
// them.
TEST_F(PlayerMovementTest, a_speed_of_exactly_a_tenth_changes_neither_idle_flag) {
    engine.Step();
    for (bool armed : {false, true}) {
        animations->randomIdleOnce = armed;
        animations->StartMoveAnim(0.1f, false);
        EXPECT_EQ(animations->randomIdleOnce, armed);
    }
}

TEST_F(PlayerMovementTest, the_hammer_pose_needs_the_default_setup_and_is_set_once) {
    engine.Step();
    // Both setups have the same parameters, GoHammerHit included, so the bool stays false because
    // of which controller is active and not because the parameter is missing.
    animator->SetController(cartSetup);
    animations->GoHammerHit();
    EXPECT_FALSE(animator->GetBool("GoHammerHit"));

    animator->SetController(defaultSetup);
    animations->GoHammerHit();
    EXPECT_TRUE(animator->GetBool("GoHammerHit"));
}

TEST_F(PlayerMovementTest, a_movement_without_a_ground_layer_says_why_it_cannot_move) {
    // An empty mask matches no layer, so the probes find no ground even though the character
    // stands on it. The field is cleared before the first step, ahead of Start.
    movement->groundLayer = 0;
    Joystick({0, 1});
    engine.StepFrames(10);
    EXPECT_TRUE(HasWarning("groundLayer names no layer"));
    EXPECT_NEAR(player->position().z, 0, 1e-4f);
}

TEST_F(PlayerMovementTest, the_floor_check_looks_for_house_floors_ahead) {
    engine.Step();
    EXPECT_FALSE(movement->IsOnFloor());
    // The box spans z from 0 to 2, which takes in the probe 0.8 ahead. The ground below is on
    // another layer and does not count, and the new box is found without a step in between.
    Box("Floor", {0, 0, 1}, {1, 0.1f, 1}, kFloorLayer);
    EXPECT_TRUE(movement->IsOnFloor());
}

}  // namespace
}  // namespace tt
