#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/body.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

std::vector<std::string> gCalls;

int CountCalls(const std::string& what) {
    int n = 0;
    for (const std::string& c : gCalls) n += c.find(what) != std::string::npos;
    return n;
}

class ContactLog : public ComponentOf<ContactLog> {
public:
    TT_COMPONENT(ContactLog);
    void OnTriggerEnter(Volume& o) override { Write("Enter", o); }
    void OnTriggerExit(Volume& o) override { Write("Exit", o); }
    void OnCollisionEnter(Volume& o) override { Write("Collide", o); }

private:
    void Write(const char* what, Volume& o) {
        gCalls.push_back(object().name() + "." + what + "(" + o.object().name() + ")");
    }
};

constexpr int kGroundLayer = 3;
constexpr int kWallLayer = 4;

class CharacterMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        // Ground whose top is y = 0, 20 x 20.
        Solid("Ground", {0, -0.5f, 0}, {10, 0.5f, 10}, kGroundLayer);
        player = scene.CreateObject("Player");
        player->SetPosition({0, 0, 0});
        mover = player->AddComponent<CharacterMover>();
        mover->center = {0, 1, 0};  // pivot at the feet
        mover->radius = 0.5f;
        mover->height = 2;
        player->AddComponent<ContactLog>();
    }

    SceneObject* Solid(const std::string& name, Vec3 position, Vec3 half, int layer,
                       bool trigger = false) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        o->SetLayer(layer);
        auto* v = o->AddComponent<BoxVolume>();
        v->halfExtents = half;
        v->isTrigger = trigger;
        o->AddComponent<ContactLog>();
        return o;
    }

    // One frame as the game moves a walking character: the joystick step,
    // then the gravity step pressing it onto the ground.
    void Walk(Vec3 step) {
        engine.Step();
        mover->Move(step);
        mover->Move({0, -1.0f / 60.0f, 0});
    }

    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* player = nullptr;
    CharacterMover* mover = nullptr;
};

TEST_F(CharacterMoverTest, slides_along_a_wall_instead_of_stopping) {
    // A wall along x whose near face is z = 2.
    Solid("Wall", {0, 1, 2.5f}, {10, 1, 0.5f}, kWallLayer);
    for (int i = 0; i < 60; ++i) Walk({0.05f, 0, 0.05f});  // diagonally into the wall
    Vec3 p = player->position();
    EXPECT_NEAR(p.z, 1.5f, 1e-3f);  // held at one radius from the face
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);  // the sideways part went on in full
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);  // stayed on the ground
    EXPECT_TRUE(mover->isGrounded());
}

TEST_F(CharacterMoverTest, a_thin_wall_holds_at_any_speed_of_the_game_and_beyond) {
    Solid("Wall", {0, 1, 2}, {10, 1, 0.01f}, kWallLayer);
    for (float distance : {0.3f, 1.0f, 4.0f, 25.0f, 100.0f}) {
        SCOPED_TRACE(distance);
        player->SetPosition({0, 0, 0});
        mover->Move({0, 0, distance});
        EXPECT_LE(player->position().z, 1.99f - 0.5f + 1e-3f);
        EXPECT_GT(player->position().z, distance < 1.4f ? distance - 1e-3f : 1.4f);
    }
}

TEST_F(CharacterMoverTest, gravity_rests_it_on_the_ground_and_reports_grounded) {
    player->SetPosition({0, 0.3f, 0});
    for (int i = 0; i < 30; ++i) Walk({});
    EXPECT_NEAR(player->position().y, 0.0f, 1e-3f);
    EXPECT_TRUE(mover->isGrounded());
    mover->Move({0.1f, 0, 0});  // a level move touches nothing below
    EXPECT_FALSE(mover->isGrounded());
}

TEST_F(CharacterMoverTest, walks_up_onto_a_low_floor) {
    Solid("Floor", {0, 0.05f, 3}, {2, 0.05f, 1}, kGroundLayer);  // 0.1 high
    for (int i = 0; i < 60; ++i) Walk({0, 0, 0.05f});
    EXPECT_NEAR(player->position().y, 0.1f, 0.01f);
    EXPECT_GT(player->position().z, 2.5f);
}

TEST_F(CharacterMoverTest, ignores_triggers_and_layers_outside_its_mask) {
    Solid("Pad", {0, 1, 1.5f}, {1, 1, 0.5f}, kWallLayer, true);
    Solid("Fence", {0, 1, 3.5f}, {1, 1, 0.5f}, 7);
    mover->collisionMask = LayerBit(kGroundLayer) | LayerBit(kWallLayer);
    mover->Move({0, 0, 5});
    EXPECT_NEAR(player->position().z, 5.0f, 1e-4f);
}

TEST_F(CharacterMoverTest, a_disabled_mover_stays_put_and_is_no_body_until_enabled) {
    Solid("Pad", {0, 1, 0}, {1, 1, 1}, 0, true);
    engine.Step();
    EXPECT_EQ(CountCalls(".Enter(Pad)") + CountCalls(".Enter(Player)"), 2);
    gCalls.clear();

    mover->SetEnabled(false);
    mover->Move({0, 0, 1});
    EXPECT_EQ(player->position(), Vec3(0, 0, 0));
    EXPECT_FALSE(engine.physics().IsBody(*player));
    engine.Step();
    EXPECT_EQ(CountCalls("Exit"), 0);

    mover->SetEnabled(true);
    engine.Step();
    EXPECT_EQ(CountCalls(".Enter(Pad)") + CountCalls(".Enter(Player)"), 2);  // afresh, both sides
}

TEST_F(CharacterMoverTest, accepts_being_placed_directly_between_moves) {
    Solid("Wall", {0, 1, 12}, {10, 1, 0.5f}, kWallLayer);
    mover->Move({0, 0, 1});
    player->SetPosition({5, 0, 9});  // a teleport near the wall
    mover->Move({0, 0, 5});
    EXPECT_NEAR(player->position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(player->position().z, 11.0f, 1e-3f);
}

TEST_F(CharacterMoverTest, a_move_that_starts_inside_a_solid_pushes_out) {
    Solid("Crate", {0, 1, 0.2f}, {0.5f, 1, 0.5f}, kWallLayer);  // dropped onto the player
    mover->Move({});
    EXPECT_FALSE(Overlap(mover->worldShape(),
                         scene.Find("Crate")->GetComponent<Volume>()->worldShape(), -1e-3f));
}

TEST_F(CharacterMoverTest, what_it_runs_into_gets_one_collision_call) {
    Solid("Rock", {0, 1, 3}, {1, 1, 1}, kWallLayer);
    engine.Step();  // standing on the ground: touching it
    gCalls.clear();
    for (int i = 0; i < 30; ++i) Walk({0, 0, 0.1f});
    EXPECT_EQ(CountCalls("Player.Collide(Rock)"), 1);
}

TEST_F(CharacterMoverTest, a_front_part_with_its_own_body_reports_what_it_runs_into) {
    // A car: the mover on the root, and a solid nose that reaches past it.
    SceneObject* nose = scene.CreateObject("Nose", player);
    nose->SetLocalPosition({0, 1, 0.6f});
    nose->AddComponent<Body>();
    nose->AddComponent<BoxVolume>()->halfExtents = {0.4f, 0.3f, 0.3f};
    nose->AddComponent<ContactLog>();
    Solid("Fence", {0, 1, 3}, {2, 1, 0.5f}, kWallLayer);
    for (int i = 0; i < 40; ++i) Walk({0, 0, 0.1f});  // its own nose does not block it
    EXPECT_EQ(CountCalls("Nose.Collide(Fence)"), 1);
    EXPECT_EQ(CountCalls("Nose.Collide(Player)"), 0);
}

// The forward probe of a walking character: a box just ahead that must find
// ground, or the step is not taken.
TEST_F(CharacterMoverTest, an_edge_probe_stops_the_walk_at_the_ground_edge) {
    const Vec3 step{0, 0, 0.1f};
    for (int i = 0; i < 200; ++i) {
        Vec3 probe = player->position() + Vec3(0, 0, 0.6f);
        if (!engine.physics().OverlapBox(probe, {0.1f, 0.1f, 0.1f}, LayerBit(kGroundLayer)))
            continue;
        Walk(step);
    }
    EXPECT_LE(player->position().z, 10.0f - 0.5f + 0.1f + 1e-3f);
    EXPECT_GT(player->position().z, 9.0f);
    EXPECT_NEAR(player->position().y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace tt
