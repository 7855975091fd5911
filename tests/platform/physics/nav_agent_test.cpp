/*
 * Drives a walking agent through whole engine frames and checks where its object ends up, which
 * way it faces and whether physics counts it as a body. The fixture places the walker at height
 * 0.25 with its agent; a test sets a speed or destination, steps the engine, then reads position
 * and arrival back. Distance is judged in the ground plane, since the walker keeps its own height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/nav_agent.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

class EnterCount : public ComponentOf<EnterCount> {
public:
    TT_COMPONENT(EnterCount);
    int enters = 0;
    void OnTriggerEnter(Volume&) override { ++enters; }
};

class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        walker = scene.CreateObject("Walker");
        walker->SetPosition({0, 0.25f, 0});
        agent = walker->AddComponent<NavAgent>();
    }

    // Leaves out y, so a destination above or below the walker still measures 0 once x and z
    // match.
    float GroundDistanceTo(Vec3 p) const {
        Vec3 w = walker->position();
        return std::hypot(p.x - w.x, p.z - w.z);
    }

    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* walker = nullptr;
    NavAgent* agent = nullptr;
};

TEST_F(NavAgentTest, arrives_exactly_at_the_destination_without_overshooting) {
    struct Case {
        float speed;
        Vec3 destination;
    };
    const Case cases[] = {
        {3.5f, {4.3f, 2.0f, -7.1f}},   // the height of the destination is not walked to
        {60.0f, {1.0f, 0.0f, 0.1f}},   // reaches it in the first frame
        {0.7f, {-0.3f, 0.25f, 0.2f}},  // many small steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        walker->SetPosition({0, 0.25f, 0});
        agent->speed = c.speed;
        agent->SetDestination(c.destination);
        float last = GroundDistanceTo(c.destination);
        // The cap of 600 frames ends the loop for an agent that does not arrive; the assertion
        // below then fails instead of the test hanging.
        for (int i = 0; i < 600 && !agent->hasArrived(); ++i) {
            engine.Step();
            float now = GroundDistanceTo(c.destination);
            EXPECT_LE(now, last);  // every frame closer, never past
            EXPECT_LE(last - now, c.speed * engine.fixedStep() + 1e-4f);
            last = now;
        }
        ASSERT_TRUE(agent->hasArrived());
        // Exact equality: the last step has to land on the destination's own x and z, not merely
        // within a rounding error of them.
        EXPECT_EQ(walker->position().x, c.destination.x);
        EXPECT_EQ(walker->position().z, c.destination.z);
        EXPECT_EQ(walker->position().y, 0.25f);
        EXPECT_EQ(agent->remainingDistance(), 0.0f);
        EXPECT_EQ(agent->destination(), c.destination);
        engine.Step();  // and stays there
        EXPECT_EQ(walker->position().x, c.destination.x);
    }
}

TEST_F(NavAgentTest, stops_exactly_its_stopping_distance_short) {
    agent->stoppingDistance = 1.5f;
    agent->SetDestination({10, 0, 0});
    engine.StepFrames(300);
    // 10 - 1.5 = 8.5, and standing there counts as arrived although the destination itself is not
    // reached.
    EXPECT_NEAR(walker->position().x, 8.5f, 1e-5f);
    EXPECT_TRUE(agent->hasArrived());
}

TEST_F(NavAgentTest, stop_holds_it_and_resume_walks_on) {
    agent->speed = 6;
    agent->SetDestination({0, 0, 10});
    engine.StepFrames(10);
    agent->Stop();
    Vec3 held = walker->position();
    engine.StepFrames(10);
    EXPECT_EQ(walker->position(), held);
    EXPECT_TRUE(agent->isStopped());
    EXPECT_FALSE(agent->hasArrived());
    agent->Resume();
    engine.StepFrames(120);
    EXPECT_EQ(walker->position().z, 10.0f);
}

TEST_F(NavAgentTest, a_disabled_agent_does_not_walk_and_is_no_body) {
    agent->SetDestination({5, 0, 0});
    // The destination is set before disabling and not again, so the walk after enabling shows that
    // it was kept.
    agent->SetEnabled(false);
    engine.StepFrames(10);
    EXPECT_EQ(walker->position(), Vec3(0, 0.25f, 0));
    EXPECT_FALSE(engine.physics().IsBody(*walker));
    agent->SetEnabled(true);
    // No frame runs between enabling and this check, so the change has to show at once.
    EXPECT_TRUE(engine.physics().IsBody(*walker));
    engine.StepFrames(5);
    EXPECT_GT(walker->position().x, 0.0f);
}

TEST_F(NavAgentTest, walks_in_game_time) {
    agent->speed = 6;
    agent->SetDestination({0, 0, 10});
    engine.time().SetTimeScale(0);
    engine.StepFrames(10);
    EXPECT_EQ(walker->position().z, 0.0f);
    // At scale 2 one frame covers double the distance, with nothing caught up from the ten frames
    // at scale 0.
    engine.time().SetTimeScale(2);
    engine.Step();
    EXPECT_NEAR(walker->position().z, 6 * 2 * engine.fixedStep(), 1e-4f);
}

TEST_F(NavAgentTest, turns_to_face_where_it_walks) {
    agent->angularSpeed = 90;  // a quarter turn takes a second
    agent->SetDestination({-20, 0.25f, 0});
    engine.Step();
    // Yaw 270 faces -x, a quarter turn from the start, so one frame leaves 90 degrees less that
    // frame's share. The sign depends on the turning direction, hence fabs.
    float partial = DeltaAngle(walker->eulerAngles().y, 270);
    EXPECT_NEAR(std::fabs(partial), 90 - 90 * engine.fixedStep(), 0.05f);
    engine.StepFrames(60);
    EXPECT_NEAR(DeltaAngle(walker->eulerAngles().y, 270), 0, 0.05f);
    EXPECT_NEAR(walker->forward().x, -1, 1e-3f);
}

TEST_F(NavAgentTest, walking_into_a_trigger_reports_the_agent_as_a_moving_body) {
    SceneObject* pad = scene.CreateObject("Pad");
    pad->SetPosition({5, 0, 0});
    pad->AddComponent<BoxVolume>()->isTrigger = true;
    auto* log = pad->AddComponent<EnterCount>();
    // The walker has no Body component: its agent alone has to make the sphere a moving one for
    // the pad to report.
    walker->AddComponent<SphereVolume>();
    agent->SetDestination({5, 0, 0});
    engine.StepFrames(120);
    EXPECT_EQ(log->enters, 1);
}

}  // namespace
}  // namespace tt
