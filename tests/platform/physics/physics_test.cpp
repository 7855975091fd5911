/*
 * Checks which contact calls physics makes, in what order and how often, and what its overlap
 * queries find. Tests build static boxes and moving balls, each carrying a listener that appends
 * to one shared log; they then change the scene, step a frame and compare the calls that frame
 * produced. The log is emptied before each test and at the start of each fixture step, so a
 * comparison covers a single frame. The later tests leave the calls aside and compare query
 * results with known geometry, with a test of every volume, and with the step's own counters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/random.h"
#include "platform/physics/body.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

// One log for all listeners, so the order of calls across different objects can be checked as
// well.
std::vector<std::string> gCalls;

// Writes "<object>.<call>(<other object>)" for every physics call it gets and
// runs an optional reaction.
class ContactLog : public ComponentOf<ContactLog> {
public:
    TT_COMPONENT(ContactLog);
    // Runs for trigger enters, not for exits or collisions. Tests use it to change the scene in
    // the middle of a round of calls.
    std::function<void(ContactLog&, Volume&)> onEnter;

    void OnTriggerEnter(Volume& other) override {
        // Logged before the reaction runs, so a call whose reaction removes one of the two sides
        // still counts.
        Write("Enter", other);
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerExit(Volume& other) override { Write("Exit", other); }
    void OnCollisionEnter(Volume& other) override { Write("Collide", other); }

private:
    // Pad hearing of Ball entering gives "Pad.Enter(Ball)": the listener's object first, the other
    // side in brackets.
    void Write(const char* what, Volume& other) {
        gCalls.push_back(object().name() + "." + what + "(" + other.object().name() + ")");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }

    // Has no Body, so it counts as static: two of these produce no calls between them, even when
    // they overlap.
    SceneObject* Box(const std::string& name, Vec3 position, Vec3 half, bool trigger,
                     int layer = 0) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        o->SetLayer(layer);
        auto* v = o->AddComponent<BoxVolume>();
        v->halfExtents = half;
        v->isTrigger = trigger;
        o->AddComponent<ContactLog>();
        return o;
    }
    // A moving ball: a Body with a sphere of radius 0.5.
    SceneObject* Ball(const std::string& name, Vec3 position, bool trigger = false) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        o->AddComponent<Body>();
        o->AddComponent<SphereVolume>()->isTrigger = trigger;
        o->AddComponent<ContactLog>();
        return o;
    }
    // Runs one frame and returns a copy of the calls made in it. Anything logged earlier is
    // dropped, so a test that needs a frame's calls must take them from this result.
    std::vector<std::string> Step() {
        gCalls.clear();
        engine.Step();
        return gCalls;
    }
    // For comparisons where it does not matter which of the two objects in a pair hears first.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Declared before scene and physics, which are references obtained from it and are initialised
    // in this order.
    Engine engine;
    Scene& scene = engine.scene();
    PhysicsWorld& physics = engine.physics();
};

using Calls = std::vector<std::string>;

TEST_F(PhysicsTest, a_body_entering_and_leaving_a_trigger_calls_both_objects_once_each_way) {
    Box("Pad", {0, 0, 0}, {1, 1, 1}, true);
    SceneObject* ball = Ball("Ball", {5, 0, 0});
    EXPECT_EQ(Step(), Calls{});

    // The ball's radius is 0.5, so it spans x 0.7 to 1.7 and crosses the pad's face at x = 1.
    ball->SetPosition({1.2f, 0, 0});  // the sphere reaches into the pad
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Enter(Pad)", "Pad.Enter(Ball)"}));
    ball->SetPosition({0, 0, 0});
    EXPECT_EQ(Step(), Calls{});  // still inside: no repeat

    ball->SetPosition({-3, 0, 0});
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Exit(Pad)", "Pad.Exit(Ball)"}));
    EXPECT_EQ(Step(), Calls{});
}

TEST_F(PhysicsTest, moving_from_one_trigger_into_the_next_reports_the_exit_before_the_enter) {
    // PadB is made before PadA, so calls made simply in the order of making would put PadB's enter
    // first and fail the test.
    Box("PadB", {3, 0, 0}, {1, 1, 1}, true);
    Box("PadA", {0, 0, 0}, {1, 1, 1}, true);
    SceneObject* ball = Ball("Ball", {0, 0, 0});
    Step();
    ball->SetPosition({3, 0, 0});
    Calls calls = Step();
    ASSERT_EQ(calls.size(), 4u);
    // Sorting within each half leaves the order inside a pair open, while the split fixes both
    // exits ahead of both enters.
    EXPECT_EQ(Sorted({calls[0], calls[1]}), (Calls{"Ball.Exit(PadA)", "PadA.Exit(Ball)"}));
    EXPECT_EQ(Sorted({calls[2], calls[3]}), (Calls{"Ball.Enter(PadB)", "PadB.Enter(Ball)"}));
}

TEST_F(PhysicsTest, pads_entered_in_one_frame_are_called_in_the_order_they_were_made) {
    // The second pad is made in the handle slots destroyed objects left,
    // below the first pad's: the calls still follow the making.
    std::vector<SceneObject*> spares;
    for (int i = 0; i < 4; ++i) spares.push_back(scene.CreateObject("Spare"));
    Box("First", {0, 0, 0}, {1, 1, 1}, true);
    for (SceneObject* spare : spares) scene.Destroy(spare);
    // Destroyed objects go at the end of a frame, so their slots are free for the second pad only
    // after this step.
    engine.Step();
    Box("Second", {0.5f, 0, 0}, {1, 1, 1}, true);
    SceneObject* ball = Ball("Ball", {5, 0, 0});
    Step();
    // Spans x -0.3 to 0.7, inside both First (-1 to 1) and Second (-0.5 to 1.5), so both enters
    // fall in the same frame.
    ball->SetPosition({0.2f, 0, 0});
    Calls ballCalls;
    for (const std::string& call : Step())
        if (call.rfind("Ball.", 0) == 0) ballCalls.push_back(call);
    // Compared unsorted, because the order is what is being tested.
    EXPECT_EQ(ballCalls, (Calls{"Ball.Enter(First)", "Ball.Enter(Second)"}));
}

TEST_F(PhysicsTest, only_pairs_with_a_moving_body_and_a_trigger_report) {
    Box("StaticPad", {0, 0, 0}, {1, 1, 1}, true);
    Box("StaticTriggerNeighbour", {0.5f, 0, 0}, {1, 1, 1}, true);  // no body: silent
    Box("Wall", {10, 0, 0}, {1, 1, 1}, false);
    // The ball's lowest point is 1.4 - 0.5 = 0.9, just under the wall's top at y = 1.
    SceneObject* solidBall = Ball("SolidBall", {10, 1.4f, 0});  // touches the wall: a collision
    (void)solidBall;
    Calls calls = Sorted(Step());
    EXPECT_EQ(calls, (Calls{"SolidBall.Collide(Wall)", "Wall.Collide(SolidBall)"}));
}

TEST_F(PhysicsTest, ending_a_contact_by_deactivating_or_disabling_is_silent_and_a_return_enters) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& ball, bool on)> toggle;
    };
    // Four ways to take the ball out of physics and bring it back. The last one switches the
    // holder, so the ball's own active flag is not touched.
    const Case cases[] = {
        {"object", [](SceneObject& b, bool on) { b.SetActive(on); }},
        {"volume", [](SceneObject& b, bool on) { b.GetComponent<Volume>()->SetEnabled(on); }},
        {"body", [](SceneObject& b, bool on) { b.GetComponent<Body>()->SetEnabled(on); }},
        {"parent", [](SceneObject& b, bool on) { b.parent()->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.DestroyAll();
        SceneObject* pad = Box("Pad", {0, 0, 0}, {1, 1, 1}, true);
        SceneObject* holder = scene.CreateObject("Holder");
        SceneObject* ball = Ball("Ball", {0, 0, 0});
        ball->SetParent(holder);
        EXPECT_EQ(Step().size(), 2u);

        c.toggle(*ball, false);
        EXPECT_EQ(Step(), Calls{});
        // No exit was called, yet the contact must be forgotten; otherwise switching back on would
        // look like an old contact and give no enter.
        EXPECT_FALSE(
            physics.InContact(*pad->GetComponent<Volume>(), *ball->GetComponent<Volume>()));
        c.toggle(*ball, true);
        EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Enter(Pad)", "Pad.Enter(Ball)"}));
    }
}

TEST_F(PhysicsTest, disabling_and_enabling_a_volume_within_one_frame_still_gives_a_fresh_enter) {
    SceneObject* pad = Box("Pad", {0, 0, 0}, {1, 1, 1}, true);
    Ball("Ball", {0, 0, 0});
    Step();
    // Both frames see an enabled pad in the same place, so comparing states from frame to frame
    // would show no change. The disabling itself has to end the contact.
    pad->GetComponent<Volume>()->SetEnabled(false);
    pad->GetComponent<Volume>()->SetEnabled(true);
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Enter(Pad)", "Pad.Enter(Ball)"}));
}

TEST_F(PhysicsTest, a_trigger_switched_to_solid_exits_then_collides_and_switched_back_enters) {
    SceneObject* box = Box("Box", {0, 0, 0}, {1, 1, 1}, true);
    Ball("Ball", {0, 0, 0});
    Step();
    auto* v = box->GetComponent<Volume>();

    // Written straight to the field, without a setter call to announce it, so the next step has to
    // notice the change by itself.
    v->isTrigger = false;
    Calls calls = Step();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(Sorted({calls[0], calls[1]}), (Calls{"Ball.Exit(Box)", "Box.Exit(Ball)"}));
    EXPECT_EQ(Sorted({calls[2], calls[3]}), (Calls{"Ball.Collide(Box)", "Box.Collide(Ball)"}));

    // Two calls, not four: the listener has no handler for the end of a collision, so the log
    // shows just the new enters.
    v->SetTrigger(true);
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Enter(Box)", "Box.Enter(Ball)"}));
}

TEST_F(PhysicsTest, a_destroyed_volume_ends_its_contact_without_an_exit) {
    SceneObject* pad = Box("Pad", {0, 0, 0}, {1, 1, 1}, true);
    SceneObject* ball = Ball("Ball", {0, 0, 0});
    Step();
    // Destroys the volume alone. The pad object and its listener live on, so the silence is not
    // merely due to nobody being left to hear an exit.
    scene.Destroy(pad->GetComponent<Volume>());
    EXPECT_EQ(Step(), Calls{});  // removed at the end of that frame
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(physics.contactCount(), 0u);
    scene.Destroy(ball);
    EXPECT_EQ(Step(), Calls{});
}

TEST_F(PhysicsTest, handlers_that_remove_either_side_mid_call_stop_the_calls_that_follow) {
    struct Case {
        const char* name;
        std::function<void(ContactLog& self, Volume& other)> react;
    };
    // Either object may be called first, so both get the same reaction and the expected count
    // holds whichever it is.
    const Case cases[] = {
        {"destroy other", [](ContactLog& s, Volume& o) { s.scene().Destroy(&o.object()); }},
        {"deactivate other", [](ContactLog&, Volume& o) { o.object().SetActive(false); }},
        {"disable other volume", [](ContactLog&, Volume& o) { o.SetEnabled(false); }},
        {"destroy other volume", [](ContactLog& s, Volume& o) { s.scene().Destroy(&o); }},
        {"destroy self", [](ContactLog& s, Volume&) { s.scene().Destroy(&s.object()); }},
        {"deactivate self", [](ContactLog& s, Volume&) { s.object().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.DestroyAll();
        SceneObject* pad = Box("Pad", {0, 0, 0}, {1, 1, 1}, true);
        SceneObject* ball = Ball("Ball", {0, 0, 0});
        // Both react, and each has a second listener that must not hear of a
        // pair that is already over.
        for (SceneObject* o : {pad, ball}) {
            // Set while the object has a single listener, so there is no doubt which one reacts.
            // The listener added next merely logs.
            o->GetComponent<ContactLog>()->onEnter = c.react;
            o->AddComponent<ContactLog>();
        }
        Calls calls = Step();
        // Four listeners could hear of this pair. The first one logs and ends it, and the other
        // three must stay silent, even where destroying takes effect only at the end of the frame.
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(Step(), Calls{});
        EXPECT_EQ(Step(), Calls{});
    }
}

TEST_F(PhysicsTest, a_listener_added_during_a_call_does_not_hear_that_call) {
    SceneObject* pad = Box("Pad", {0, 0, 0}, {1, 1, 1}, true);
    pad->GetComponent<ContactLog>()->onEnter = [](ContactLog& self, Volume&) {
        // The new listener joins the object whose listeners are being called. If it were included,
        // "Pad.Enter(Ball)" would appear twice.
        self.object().AddComponent<ContactLog>();
    };
    Ball("Ball", {0, 0, 0});
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Enter(Pad)", "Pad.Enter(Ball)"}));
}

TEST_F(PhysicsTest, a_solid_contact_of_a_body_collides_once_per_touch) {
    Box("Wall", {0, 0, 0}, {1, 1, 1}, false);
    // 1.5 - 0.5 = 1, exactly the face: touching without sinking in already counts as a contact.
    SceneObject* ball = Ball("Ball", {1.5f, 0, 0});  // resting against the wall's face
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Collide(Wall)", "Wall.Collide(Ball)"}));
    EXPECT_EQ(Step(), Calls{});
    ball->SetPosition({3, 0, 0});
    EXPECT_EQ(Step(), Calls{});
    // Back to the same spot: after a frame apart this is a new touch and is reported to both sides
    // again.
    ball->SetPosition({1.5f, 0, 0});
    EXPECT_EQ(Step().size(), 2u);
}

TEST_F(PhysicsTest, volumes_of_one_branch_never_pair) {
    SceneObject* ball = Ball("Ball", {0, 0, 0});
    SceneObject* carried = Box("Carried", {0, 0, 0}, {1, 1, 1}, true);
    carried->SetParent(ball);
    // Adds a second case: besides the carried child, the ball now has two overlapping volumes on
    // one object, one of them a trigger.
    ball->AddComponent<BoxVolume>()->isTrigger = true;
    EXPECT_EQ(Step(), Calls{});
}

TEST_F(PhysicsTest, volumes_on_templates_stay_out_until_a_copy_is_made) {
    SceneObject* t = scene.CreateTemplate("Coin");
    t->AddComponent<SphereVolume>()->isTrigger = true;
    t->AddComponent<ContactLog>();
    Ball("Ball", {0, 0, 0});
    EXPECT_EQ(Step(), Calls{});
    // The ball's sphere is the one volume counted, although the template's sphere exists as a
    // component.
    EXPECT_EQ(physics.volumeCount(), 1u);
    scene.Instantiate(*t, Vec3{0, 0, 0}, Quat::Identity());
    EXPECT_EQ(Sorted(Step()), (Calls{"Ball.Enter(Coin)", "Coin.Enter(Ball)"}));
}

TEST_F(PhysicsTest, overlap_queries_see_only_the_layers_and_kinds_asked_for) {
    // Heights the queries rely on: Ground's top is at -0.5, Floor fills -0.5 to 0 and Pad fills 0
    // to 1.
    Box("Ground", {0, -1, 0}, {10, 0.5f, 10}, false, 3);
    Box("Floor", {0, -0.25f, 0}, {2, 0.25f, 2}, false, 5);
    Box("Pad", {0, 0.5f, 0}, {1, 0.5f, 1}, true, 5);
    struct Case {
        const char* name;
        bool box;
        int mask;
        QueryTriggers triggers;
        // Listed alphabetically, because the names found are sorted before comparing.
        Calls hits;
    };
    const Case cases[] = {
        {"box, ground only", true, LayerBit(3), QueryTriggers::Include, {"Ground"}},
        {"box, both layers",
         true,
         LayerBit(3) | LayerBit(5),
         QueryTriggers::Include,
         {"Floor", "Ground", "Pad"}},
        {"box, ignoring triggers", true, LayerBit(5), QueryTriggers::Ignore, {"Floor"}},
        {"box, another layer", true, LayerBit(4), QueryTriggers::Include, {}},
        {"sphere, everything",
         false,
         kAllLayers,
         QueryTriggers::Include,
         {"Floor", "Ground", "Pad"}},
        {"sphere, ground only", false, LayerBit(3), QueryTriggers::Include, {"Ground"}},
    };
    engine.Step();
    // The box probe spans y -0.55 to 0.95 and the sphere -0.6 to 0.2, so each meets all three
    // volumes and the mask and trigger setting alone decide the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Volume*> hits;
        // Both probes reach from inside the pad down into the ground.
        bool any =
            c.box ? physics.OverlapBox({0, 0.2f, 0}, {0.3f, 0.75f, 0.3f}, c.mask, c.triggers, &hits)
                  : physics.OverlapSphere({0, -0.2f, 0}, 0.4f, c.mask, c.triggers, &hits);
        Calls names;
        for (Volume* v : hits) names.push_back(v->object().name());
        EXPECT_EQ(Sorted(names), c.hits);
        EXPECT_EQ(any, !c.hits.empty());
        // The list of hits is optional, and leaving it out must not change the answer.
        EXPECT_EQ(c.box ? physics.OverlapBox({0, 0.2f, 0}, {0.3f, 0.75f, 0.3f}, c.mask, c.triggers)
                        : physics.OverlapSphere({0, -0.2f, 0}, 0.4f, c.mask, c.triggers),
                  any);
    }
}

TEST_F(PhysicsTest, boxes_follow_their_objects_rotation_and_scale) {
    SceneObject* box = Box("Box", {0, 0, 0}, {1, 1, 1}, false);
    box->SetEulerAngles({0, 45, 0});
    engine.Step();
    // Inside the unrotated square's corner, outside the turned one.
    EXPECT_FALSE(physics.OverlapSphere({0.95f, 0, 0.95f}, 0.01f, kAllLayers));
    // The turned square's corner lies at x = 1.414, so 1.35 is inside it, though outside the
    // unrotated face at 1. The point above has x + z = 1.9, beyond the turned side at 1.414.
    EXPECT_TRUE(physics.OverlapSphere({1.35f, 0, 0}, 0.01f, kAllLayers));

    box->SetEulerAngles({0, 0, 0});
    // Scale multiplies the half extent: 1 * 3 puts the face at x = 3, between the two probes
    // below.
    box->SetLocalScale({3, 1, 1});
    engine.Step();
    EXPECT_TRUE(physics.OverlapSphere({2.9f, 0, 0}, 0.01f, kAllLayers));
    EXPECT_FALSE(physics.OverlapSphere({3.1f, 0, 0}, 0.01f, kAllLayers));
}

// The grid must find exactly what testing every volume would find, across
// cell borders, for volumes too big for the cells, and after volumes move.
TEST_F(PhysicsTest, grid_queries_agree_with_testing_every_volume) {
    // A fixed seed gives the same scene and queries on every run, so a failing round and query can
    // be reproduced.
    Random random(7);
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 400; ++i) {
        SceneObject* o = scene.CreateObject("V" + std::to_string(i));
        o->SetPosition(
            {random.Range(-30.0f, 30.0f), random.Range(-3.0f, 3.0f), random.Range(-30.0f, 30.0f)});
        o->SetEulerAngles({0, random.Range(0.0f, 360.0f), 0});
        // Layers repeat every 4 objects and shapes every 3, so each shape occurs on each layer.
        o->SetLayer(i % 4);
        // Eight of the 400 are huge; a box of size 25 is 50 long, since the size is used as a half
        // extent.
        float size = i % 50 == 0 ? 25.0f : random.Range(0.1f, 3.0f);  // a few huge ones
        switch (i % 3) {
            case 0:
                o->AddComponent<BoxVolume>()->halfExtents = {size, 0.5f, size * 0.5f};
                break;
            case 1:
                o->AddComponent<SphereVolume>()->radius = size * 0.5f;
                break;
            default: {
                auto* c = o->AddComponent<CapsuleVolume>();
                c->radius = size * 0.3f;
                // Height is 1.5 times the size against a diameter of 0.6, so a straight part
                // remains at any size.
                c->height = size * 1.5f;
            }
        }
        objects.push_back(o);
    }
    for (int round = 0; round < 3; ++round) {
        // Draws may repeat, so up to 40 objects move. They keep their rotation, and the rest stay
        // where the previous round left them.
        for (int i = 0; i < 40; ++i)  // some move between rounds
            objects[random.Range(0, 400)]->SetPosition(
                {random.Range(-30.0f, 30.0f), 0, random.Range(-30.0f, 30.0f)});
        engine.Step();
        for (int q = 0; q < 200; ++q) {
            Vec3 c{random.Range(-35.0f, 35.0f), random.Range(-4.0f, 4.0f),
                   random.Range(-35.0f, 35.0f)};
            Vec3 half{random.Range(0.1f, 6.0f), random.Range(0.1f, 3.0f), random.Range(0.1f, 6.0f)};
            // Bits 0 to 3 stand for the four layers in use, so the masks 1 to 15 are their
            // nonempty combinations.
            int mask = random.Range(1, 16);
            std::vector<Volume*> hits;
            physics.OverlapBox(c, half, mask, QueryTriggers::Include, &hits);
            WorldShape probe = MakeBox(c, Quat::Identity(), half);
            std::vector<Volume*> expected;
            // The reference answer: layer and exact shape are tested for each object, without the
            // grid. A volume the grid misses or lists twice makes the two lists differ.
            for (SceneObject* o : objects) {
                auto* v = o->GetComponent<Volume>();
                if (MaskHasLayer(mask, o->layer()) && Overlap(probe, v->worldShape()))
                    expected.push_back(v);
            }
            // Sorted by address, since the order in which the grid finds volumes is not part of
            // the comparison.
            std::sort(hits.begin(), hits.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(hits, expected) << "round " << round << ", query " << q;
        }
    }
}

TEST_F(PhysicsTest, a_static_volume_stays_put_in_the_grid_while_it_does_not_move) {
    // Centres 3 apart with half size 1 leave gaps of 1, and the ball starts clear of the first
    // box.
    for (int i = 0; i < 50; ++i) Box("B" + std::to_string(i), {i * 3.0f, 0, 0}, {1, 1, 1}, false);
    SceneObject* ball = Ball("Ball", {-5, 0, 0});
    engine.Step();
    // The first step takes in the new volumes; this second one, with nothing changed, must count
    // no moves.
    engine.Step();
    EXPECT_EQ(physics.lastStepStats().moved, 0u);
    ball->SetPosition({-6, 0, 0});
    engine.Step();
    EXPECT_EQ(physics.lastStepStats().moved, 1u);
    // All 50 boxes and the ball are still counted, though just the ball moved.
    EXPECT_EQ(physics.lastStepStats().volumes, 51u);
}

}  // namespace
}  // namespace tt
