// The scene keeps the memory of destroyed objects and components and builds
// new ones in it. Nothing of the old one may show through: these tests reuse
// storage on purpose and check that the new thing is new in every way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/visual.h"

namespace tt {
namespace {

std::vector<std::string> gCalls;

class Counter : public ComponentOf<Counter> {
public:
    TT_COMPONENT(Counter);
    // Neither value nor history is passed to Reflect, so a new Counter must show the initial
    // values given here; a 7 or a filled history would come from the memory's former user.
    int value = 1;
    std::vector<int> history;
    Handle<SceneObject> partner;  // points inside the copy after instantiation

    // The value is part of the entry, so leftover state would already show at waking, as "Awake
    // 7".
    void Awake() override { gCalls.push_back("Awake " + std::to_string(value)); }
    void Start() override { gCalls.push_back("Start " + std::to_string(value)); }
    void OnDestroy() override { gCalls.push_back("OnDestroy " + std::to_string(value)); }
    void Reflect(FieldVisitor& v) override { Field(v, "partner", partner); }
};

// Builds a template with a child, a visual and one component on each of the two objects. The color
// and radius set here differ from what tests later write into a copy, so a leftover can be told
// from a fresh value.
class RecyclingTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        item = scene.CreateTemplate("Item");
        item->SetLocalScale({2, 2, 2});
        auto visual = std::make_unique<Visual>();
        visual->shape = Shape::Box;
        visual->color = {1, 0, 0, 1};
        item->SetVisual(std::move(visual));
        SceneObject* child = scene.CreateObject("Child", item);
        // Points at the template's own child; in a copy it must point at the copy's child instead.
        item->AddComponent<Counter>()->partner = child;
        child->AddComponent<SphereVolume>()->radius = 0.75f;
    }

    // The Step lets Start run before the copy is returned, so a test that reads the log afterwards
    // sees both Awake and Start.
    SceneObject* Spawn() {
        SceneObject* o = scene.Instantiate(*item);
        engine.Step();
        return o;
    }

    // Declared before scene, which is bound to a part of it.
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* item = nullptr;
};

TEST_F(RecyclingTest, a_copy_built_in_recycled_memory_is_new_in_every_way) {
    SceneObject* first = Spawn();
    Counter* counter = first->GetComponent<Counter>();
    // From here on different kinds of state are changed: plain fields, a vector with its own
    // memory, name, tag, position, the visual and a component on the child.
    counter->value = 7;
    counter->history = {1, 2, 3};
    first->SetName("Renamed");
    first->SetTag("Player");
    first->SetLocalPosition({5, 0, 5});
    first->mutableVisual()->color = {0, 0, 1, 1};
    first->child(0)->GetComponent<SphereVolume>()->radius = 9;
    // Handles are taken because first and counter dangle once the Step below has run.
    const Handle<SceneObject> oldObject = first;
    const Handle<Counter> oldCounter = counter;
    scene.Destroy(first);
    engine.Step();
    ASSERT_FALSE(oldObject);
    ASSERT_FALSE(oldCounter);
    ASSERT_GT(scene.recycledCount(), 0u);

    gCalls.clear();
    SceneObject* second = Spawn();
    // Compares addresses only; first is not dereferenced. Without the same address the checks
    // below would prove nothing about reuse.
    EXPECT_EQ(second, first) << "the object's memory was not reused";
    // The address is the same again, so a handle must tell the old object from the new one by more
    // than its pointer.
    EXPECT_FALSE(oldObject) << "a handle to the destroyed object reaches the new one";
    EXPECT_FALSE(oldCounter);
    Counter* fresh = second->GetComponent<Counter>();
    EXPECT_EQ(fresh->value, 1);
    EXPECT_TRUE(fresh->history.empty());
    EXPECT_EQ(fresh->partner.get(), second->child(0)) << "references point inside the new copy";
    EXPECT_EQ(second->name(), "Item");
    EXPECT_EQ(second->tag(), "Untagged");
    EXPECT_EQ(second->localPosition(), Vec3());
    EXPECT_EQ(second->localScale(), Vec3(2, 2, 2));
    ASSERT_NE(second->visual(), nullptr);
    // Blue is 0 in the template and was set to 1 in the first copy. A 0 here shows that the change
    // stayed in that copy and was not carried over with the memory.
    EXPECT_EQ(second->visual()->color.b, 0.0f);
    EXPECT_EQ(second->child(0)->GetComponent<SphereVolume>()->radius, 0.75f);
    EXPECT_TRUE(second->child(0)->GetComponent<SphereVolume>()->simulated());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Awake 1", "Start 1"}));
}

TEST_F(RecyclingTest, a_component_destroyed_alone_lends_its_memory_to_the_next_of_its_type) {
    SceneObject* first = Spawn();
    // Used after the destruction as an address to compare with, no longer as an object.
    SphereVolume* volume = first->child(0)->GetComponent<SphereVolume>();
    volume->radius = 3;
    scene.Destroy(volume);
    engine.Step();
    EXPECT_EQ(first->child(0)->GetComponent<SphereVolume>(), nullptr);

    SceneObject* second = Spawn();
    auto* reused = second->child(0)->GetComponent<SphereVolume>();
    // The first copy is still alive, so it is the volume's memory alone that can be reused here,
    // not that of its object.
    EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(volume));
    EXPECT_EQ(reused->radius, 0.75f);
    EXPECT_TRUE(reused->simulated());
    // The copy that lost its volume is destroyed and rebuilt like any other.
    scene.Destroy(first);
    engine.Step();
    SceneObject* third = Spawn();
    EXPECT_NE(third->child(0)->GetComponent<SphereVolume>(), nullptr);
}

TEST_F(RecyclingTest, objects_made_in_code_reuse_memory_without_the_old_visual_or_parts) {
    SceneObject* made = scene.CreateObject("Made");
    made->SetVisual(std::make_unique<Visual>());
    // Leaves the object inactive and with a visual, two things the next owner of this memory must
    // not inherit.
    made->SetActive(false);
    scene.Destroy(made);
    engine.Step();
    SceneObject* again = scene.CreateObject("Again");
    EXPECT_EQ(again, made);
    EXPECT_EQ(again->visual(), nullptr);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_TRUE(again->components().empty());
    EXPECT_EQ(again->name(), "Again");
}

TEST_F(RecyclingTest, a_component_added_in_code_is_built_fresh_in_the_memory_of_a_destroyed_one) {
    SceneObject* made = scene.CreateObject("Made");
    Counter* first = made->AddComponent<Counter>();
    first->value = 7;
    first->history = {1, 2};
    // Gets the first Counter's Awake and Start over with, so they cannot turn up in the log
    // compared below.
    engine.Step();
    const Handle<Counter> old = first;
    scene.Destroy(first);
    engine.Step();
    ASSERT_FALSE(old);

    gCalls.clear();
    Counter* second = made->AddComponent<Counter>();
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_FALSE(old) << "a handle to the destroyed component reaches the new one";
    // A handle made now reaches the new component while the old one stays empty, although both
    // were made from the same address.
    EXPECT_EQ(Handle<Counter>(second).get(), second);
    EXPECT_EQ(second->value, 1);
    EXPECT_TRUE(second->history.empty());
    EXPECT_EQ(&second->object(), made);
    engine.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Awake 1", "Start 1"}));
}

TEST_F(RecyclingTest, loading_another_level_gives_the_kept_memory_back) {
    scene.Destroy(Spawn());
    engine.Step();
    ASSERT_GT(scene.recycledCount(), 0u);
    scene.DestroyAll();
    EXPECT_EQ(scene.recycledCount(), 0u);
}

TEST_F(RecyclingTest, reserved_storage_serves_copies_that_are_new_in_every_way) {
    scene.Reserve(*item, 3);
    // May be more than the 15 pieces needed for three copies, so the later check compares with
    // this number and expects exactly 15 fewer.
    const size_t kept = scene.recycledCount();
    EXPECT_GE(kept, 3u * (2 + 2 + 1)) << "two objects, two components and a visual a copy";
    EXPECT_EQ(scene.objectCount(), 0u) << "reserving places nothing";
    gCalls.clear();
    for (int i = 0; i < 3; ++i) {
        SceneObject* copy = scene.Instantiate(*item);
        EXPECT_EQ(copy->GetComponent<Counter>()->partner.get(), copy->child(0));
    }
    // Awake came with Instantiate and Start comes in this frame: 3 copies with 2 entries each give
    // the 6 expected below.
    engine.Step();
    EXPECT_EQ(scene.recycledCount(), kept - 3u * (2 + 2 + 1));
    EXPECT_EQ(gCalls.size(), 6u) << "each copy wakes and starts once";
    EXPECT_EQ(item->childCount(), 1u) << "the template is left as it was";
}

TEST_F(RecyclingTest, a_timed_destruction_waits_for_its_game_time) {
    SceneObject* o = Spawn();
    const Handle<SceneObject> h = o;
    scene.Destroy(o, 0.5f);
    engine.StepFrames(20);  // a third of a second at 60 frames a second
    EXPECT_TRUE(h);
    engine.time().SetTimeScale(0);
    // These 60 frames would add a whole second if they counted. Without them 20 + 20 frames make
    // 0.67 seconds, past the 0.5 asked for.
    engine.StepFrames(60);
    EXPECT_TRUE(h) << "paused game time must not count";
    engine.time().SetTimeScale(1);
    engine.StepFrames(20);
    EXPECT_FALSE(h);
    // Destroyed meanwhile by someone else: the timer lets it go quietly.
    SceneObject* other = Spawn();
    scene.Destroy(other, 1.0f);
    scene.Destroy(other);
    // 90 frames are 1.5 seconds, so the timer of 1 second runs out well after its object has gone.
    engine.StepFrames(90);
    EXPECT_EQ(scene.objectCount(), 0u);
}

}  // namespace
}  // namespace tt
