// Small component types used only by the level tests, registered once per
// test process.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/type_registration.h"

namespace tt::leveltest {

enum class Mood { Calm, Busy, Angry };

// Carries its own Reflect without being a component, which lets Probe hold it both as the single
// field main and as the element type of the list sounds.
struct Sound {
    std::string clip;
    float volume = 1;
    std::vector<int> steps;
    void Reflect(FieldVisitor& v) {
        Field(v, "clip", clip);
        Field(v, "volume", volume);
        Field(v, "steps", steps);
    }
};

// One field of every kind the reflection system has.
class Probe : public ComponentOf<Probe> {
public:
    TT_COMPONENT(Probe);
    bool flag = false;
    // The registry test compares the initial values of count, speed, size2 and mood with the
    // listed defaults, so changing one here means changing it there.
    int count = 3;
    float speed = 2.5f;
    std::string label = "probe";
    Vec2 size2{1, 2};
    Vec3 offset;
    Color tint;
    Mood mood = Mood::Calm;
    Handle<SceneObject> target;
    Handle<Probe> partner;
    std::vector<float> weights;
    std::vector<bool> switches;
    std::vector<Handle<SceneObject>> stops;
    std::vector<Sound> sounds;
    Sound main;
    ActionList onFire;

    void Reflect(FieldVisitor& v) override {
        Field(v, "flag", flag);
        Field(v, "count", count);
        Field(v, "speed", speed);
        Field(v, "label", label);
        Field(v, "size2", size2);
        Field(v, "offset", offset);
        Field(v, "tint", tint);
        // The names stand in the order of the Mood enumerators: Calm is 0 and pairs with the first
        // name. A value added to Mood needs its name at the same position.
        static const std::vector<std::string> kMoods = {"Calm", "Busy", "Angry"};
        EnumField(v, "mood", mood, kMoods);
        Field(v, "target", target);
        Field(v, "partner", partner);
        Field(v, "weights", weights);
        Field(v, "switches", switches);
        Field(v, "stops", stops);
        Field(v, "sounds", sounds);
        Field(v, "main", main);
        Field(v, "onFire", onFire);
    }
    void Fire(int times) { fired += times; }
    int fired = 0;
};

class Counter : public ComponentOf<Counter> {
public:
    TT_COMPONENT(Counter);
    int hits = 0;
    void Reflect(FieldVisitor& v) override { Field(v, "hits", hits); }
    void Hit() { ++hits; }
    void Add(int n, float scale, std::string why) {
        // The product is formed in float and cut toward zero: n = 3 with scale 0.5 gives 1.5 and
        // adds 1, while n = -3 gives -1.5 and takes 1 away.
        hits += static_cast<int>(static_cast<float>(n) * scale);
        lastReason = std::move(why);
    }
    std::string lastReason;
};

// Records its lifecycle calls, and what its reference showed at Awake.
class LifeRecorder : public ComponentOf<LifeRecorder> {
public:
    TT_COMPONENT(LifeRecorder);
    std::string label;
    Handle<LifeRecorder> peer;
    // One list serves all recorders of the process and outlives their scenes, so entries of an
    // earlier test remain until someone clears them.
    static std::vector<std::string>& calls() {
        static std::vector<std::string> c;
        return c;
    }
    void Reflect(FieldVisitor& v) override {
        Field(v, "label", label);
        Field(v, "peer", peer);
    }
    void Awake() override {
        // With label a and a peer labelled b the entry reads a.Awake(peer b). An empty handle
        // gives plain a.Awake, and testing it first keeps the label from being read through it.
        calls().push_back(label + ".Awake" + (peer ? "(peer " + peer->label + ")" : ""));
    }
    void Start() override { calls().push_back(label + ".Start"); }
};

inline void RegisterLevelTestTypes() {
    // Shared by all source files of the test binary because the function is inline, so a second
    // call returns before AddOperation could run again for the same types.
    static bool done = false;
    if (done) return;
    done = true;
    TypeInfo& probe = RegisterComponentType<Probe>();
    AddOperation(probe, "Fire", &Probe::Fire);
    TypeInfo& counter = RegisterComponentType<Counter>();
    AddOperation(counter, "Hit", &Counter::Hit);
    AddOperation(counter, "Add", &Counter::Add);
    RegisterComponentType<LifeRecorder>();
}

inline std::string Fixture(const std::string& name) {
    return std::string(THUMBTOWN_SOURCE_DIR) + "/tests/level/fixtures/" + name;
}

}  // namespace tt::leveltest
