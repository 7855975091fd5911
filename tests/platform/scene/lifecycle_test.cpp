/*
 * Checks the order in which a scene calls component callbacks, and what activation, destruction,
 * instantiation and reparenting do to objects. Recorder and LateRecorder append "label.Callback"
 * to one global list that the fixture empties before each test, so a comparison of that list
 * checks both the calls and their order. Awake and OnEnable do not need a frame, while Start,
 * Update and the removal of destroyed objects wait for engine.Step(), so tests step before they
 * look at those.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registration.h"

namespace tt {
namespace {

// Global so that entries can still be read after the component that logged them is gone, as with
// OnDestroy.
std::vector<std::string> gCalls;

class Recorder : public ComponentOf<Recorder> {
public:
    TT_COMPONENT(Recorder);
    // Read at the time of the call: entries logged before a test sets it carry "r".
    std::string label = "r";
    Handle<SceneObject> friendObject;

    void Awake() override { gCalls.push_back(label + ".Awake"); }
    void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
    void Start() override { gCalls.push_back(label + ".Start"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
    // Shows friendObject to the visitor under its name; the instantiation test expects that handle
    // to be remapped in the copy.
    void Reflect(FieldVisitor& v) override { Field(v, "friendObject", friendObject); }
    // No engine callback but the target of an action list, whose two arguments must arrive as a
    // string and an int.
    void Say(std::string word, int times) {
        for (int i = 0; i < times; ++i) gCalls.push_back(label + "." + word);
    }
};

// Has a LateUpdate and no Update of its own.
class LateRecorder : public ComponentOf<LateRecorder> {
public:
    TT_COMPONENT(LateRecorder);
    std::string label = "l";
    void LateUpdate() override { gCalls.push_back(label + ".LateUpdate"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    Engine engine;
    Scene& scene = engine.scene();
};

TEST_F(LifecycleTest, every_awake_of_a_load_runs_before_any_start) {
    // With waking held back, both labels are set before the first Awake, so the log reads
    // "a.Awake" and not "r.Awake".
    scene.SuspendWaking();
    auto* a = scene.CreateObject("A")->AddComponent<Recorder>();
    a->label = "a";
    auto* b = scene.CreateObject("B")->AddComponent<Recorder>();
    b->label = "b";
    scene.ResumeWaking();
    engine.Step();
    // Awake and OnEnable run as a pair per component, while Start and Update each go through both
    // components before the next phase begins.
    std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "b.Awake",  "b.OnEnable",
                                         "a.Start", "b.Start",    "a.Update", "b.Update"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(LifecycleTest, updates_keep_creation_order_while_components_come_and_go) {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        SceneObject* o = scene.CreateObject(name);
        // b and d have no Update, so the expected Update order a, c, e has to skip them, and they
        // follow in the LateUpdate phase.
        if (name[0] == 'b' || name[0] == 'd') {
            o->AddComponent<LateRecorder>()->label = name;
        } else {
            o->AddComponent<Recorder>()->label = name;
        }
    }
    // Uses up the Awake and Start entries, so that the next frame logs updates alone.
    engine.Step();
    gCalls.clear();
    engine.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Update", "c.Update", "e.Update", "b.LateUpdate",
                                                "d.LateUpdate"}));

    // Leaving and arriving in the same frame, then the lists close up.
    scene.Destroy(scene.Find("a"));
    scene.Destroy(scene.Find("b"));
    scene.CreateObject("f")->AddComponent<Recorder>()->label = "f";
    engine.Step();
    // The frame just stepped is the one in which a and b leave, so its entries are dropped. The
    // two frames after it show that the new order holds.
    gCalls.clear();
    engine.Step();
    engine.Step();
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"c.Update", "e.Update", "f.Update", "d.LateUpdate",
                                        "c.Update", "e.Update", "f.Update", "d.LateUpdate"}));
    // Five were made, two destroyed and one added: 5 - 2 + 1 = 4.
    EXPECT_EQ(scene.componentCount(), 4u);
}

TEST_F(LifecycleTest,
       the_list_of_a_type_holds_every_one_made_and_loses_the_destroyed_at_frame_end) {
    auto labels = [&] {
        std::vector<std::string> out;
        // A null entry would show up as "null", so the comparisons below also prove that the list
        // has no gaps.
        for (Component* c : scene.ComponentsOfType<Recorder>())
            out.push_back(c ? static_cast<Recorder*>(c)->label : "null");
        return out;
    };
    // The list must hold components that have not woken too: this one is on an inactive object,
    // and "t" below is on a template.
    SceneObject* hidden = scene.CreateObject("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>()->label = "a";
    scene.CreateObject("late")->AddComponent<LateRecorder>();
    SceneObject* shown = scene.CreateObject("shown");
    shown->AddComponent<Recorder>()->label = "b";
    scene.CreateTemplate("kept")->AddComponent<Recorder>()->label = "t";
    EXPECT_EQ(labels(), (std::vector<std::string>{"a", "b", "t"}));
    EXPECT_EQ(scene.ComponentsOfType<LateRecorder>().size(), 1u);

    scene.Destroy(hidden);
    // Destroy has only marked "a" so far, which is why it is still listed next to the new copy
    // until the Step.
    scene.Instantiate(*scene.FindTemplate("kept"), shown)->GetComponent<Recorder>()->label = "c";
    EXPECT_EQ(labels(), (std::vector<std::string>{"a", "b", "t", "c"}));
    engine.Step();
    EXPECT_EQ(labels(), (std::vector<std::string>{"b", "t", "c"}));
}

TEST_F(LifecycleTest, an_object_that_starts_inactive_wakes_on_its_first_activation) {
    SceneObject* o = scene.CreateObject("O");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    engine.Step();
    EXPECT_TRUE(gCalls.empty());
    // Wakes the component inside the call, with no frame in between.
    o->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    engine.Step();
    EXPECT_EQ(gCalls.back(), "r.Update");
    o->SetActive(false);
    EXPECT_EQ(gCalls.back(), "r.OnDisable");
}

TEST_F(LifecycleTest, destruction_waits_for_the_end_of_the_frame_and_empties_handles) {
    SceneObject* o = scene.CreateObject("O");
    o->AddComponent<Recorder>();
    // After the Step the raw pointer o dangles; the handle can still be asked and reads as empty.
    Handle<SceneObject> h = o;
    scene.Destroy(o);
    scene.Destroy(o);  // twice is harmless
    EXPECT_TRUE(h);
    engine.Step();
    EXPECT_FALSE(h);
    EXPECT_EQ(gCalls.back(), "r.OnDestroy");
}

TEST_F(LifecycleTest, instantiation_copies_components_and_remaps_inner_references) {
    SceneObject* t = scene.CreateTemplate("Item");
    SceneObject* inner = scene.CreateObject("Inner", t);
    auto* r = t->AddComponent<Recorder>();
    r->friendObject = inner;
    EXPECT_TRUE(gCalls.empty()) << "templates never wake";
    SceneObject* copy = scene.Instantiate(*t);
    auto* rc = copy->GetComponent<Recorder>();
    ASSERT_NE(rc, nullptr);
    // A handle copied without remapping would still point at the template's own child.
    EXPECT_EQ(rc->friendObject.get(), copy->FindChild("Inner"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, reparenting_keeps_the_world_pose) {
    SceneObject* a = scene.CreateObject("A");
    a->SetPosition({10, 0, 0});
    a->SetEulerAngles({0, 90, 0});
    SceneObject* b = scene.CreateObject("B");
    // b lies 5 along world z from a. Since a is turned 90 degrees about y, that offset becomes -5
    // along a's local x, while the world position stays (10, 0, 5).
    b->SetPosition({10, 0, 5});
    b->SetParent(a, true);
    EXPECT_NEAR(b->position().x, 10, 1e-4);
    EXPECT_NEAR(b->position().z, 5, 1e-4);
    EXPECT_NEAR(b->localPosition().x, -5, 1e-4);
    EXPECT_EQ(scene.Find("A/B"), b);
}

TEST_F(LifecycleTest, action_lists_call_registered_operations_and_skip_missing_ones) {
    TypeInfo& type = RegisterComponentType<Recorder>();
    AddOperation(type, "Say", &Recorder::Say);
    SceneObject* o = scene.CreateObject("O");
    o->AddComponent<Recorder>();
    gCalls.clear();
    ActionList list;
    list.calls.push_back({o, "Recorder", "Say", {std::string("hi"), 2}});
    // Stands in the middle so that the SetActive after it proves that the list goes on past a call
    // that finds nothing.
    list.calls.push_back({o, "", "NoSuchOperation", {}});
    list.calls.push_back({o, "", "SetActive", {false}});
    list.Invoke();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.hi", "r.hi", "r.OnDisable"}));
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace tt
