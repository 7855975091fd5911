/*
 * Exercises ReadFieldJson and WriteFieldJson, which reach a component's fields by dotted paths
 * such as "sounds.1.volume". The tests work on one Probe that SetUp fills with known values, so
 * the numbers and messages in the case tables depend on that setup. A read gives an optional value
 * and a write gives a bool, and a refused access puts its reason into the string passed in.
 */
#include "level/field_json.h"

#include <gtest/gtest.h>

#include "level/level_test_types.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt::leveltest {
namespace {

using nlohmann::json;

class FieldJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLevelTestTypes();
        probe = scene.CreateObject("Holder")->AddComponent<Probe>();
        // Two sounds with different volumes and step lists: "sounds.1.volume" reads 0.25,
        // "sounds.0.steps.1" reads 2, and index 7 is past the end. Changing this list means
        // changing both case tables.
        probe->sounds = {{"chop", 0.8f, {1, 2}}, {"thud", 0.25f, {}}};
        probe->offset = {1, 2, 3};
        probe->tint = {1, 0.5f, 0.25f, 1};
    }
    Engine engine;
    Scene& scene = engine.scene();
    Probe* probe = nullptr;
};

TEST_F(FieldJsonTest, dotted_paths_reach_into_lists_records_and_vectors) {
    // The comparison is by JSON value, so 2 matches a float field holding 2.0. The 0.8 is
    // stricter: 0.8f widened to double is 0.800000011920929, so the read has to give back the
    // short decimal. The enum reads as its name, and a null reference as JSON null.
    const std::pair<const char*, json> cases[] = {
        {"speed", 2.5},
        {"mood", "Calm"},
        {"sounds.1.volume", 0.25},
        {"sounds.0.steps.1", 2},
        {"sounds.0", {{"clip", "chop"}, {"volume", 0.8}, {"steps", {1, 2}}}},
        {"offset.y", 2},
        {"tint.b", 0.25},
        {"main.clip", ""},
        {"target", nullptr},
    };
    for (auto& [path, expected] : cases) {
        std::string error;
        auto value = ReadFieldJson(*probe, path, &error);
        ASSERT_TRUE(value.has_value()) << path << ": " << error;
        EXPECT_EQ(*value, expected) << path;
    }
}

TEST_F(FieldJsonTest, paths_that_name_nothing_say_what_is_wrong) {
    // Messages are matched as fragments, so text around them may change. An empty path is treated
    // like the gap in "sounds..volume": both contain a part with no name.
    const std::pair<const char*, const char*> cases[] = {
        {"sped", "sped: Probe has no field \"sped\""},
        {"sounds.7.volume", "index 7 is past the end of \"sounds\" (2 elements)"},
        {"sounds.x", "\"sounds\" is a list; \"x\" is not an index into it"},
        {"main.loud", "\"main\" has no field \"loud\""},
        {"speed.x", "\"speed\" has no parts"},
        {"offset.w", "\"offset\" has no part \"w\" (its parts: x, y, z)"},
        {"sounds..volume", "has an empty part"},
        {"", "has an empty part"},
    };
    for (auto& [path, error] : cases) {
        std::string message;
        EXPECT_FALSE(ReadFieldJson(*probe, path, &message).has_value()) << path;
        EXPECT_NE(message.find(error), std::string::npos) << path << " -> " << message;
    }
}

TEST_F(FieldJsonTest, writes_check_kinds_and_change_nothing_when_refused) {
    std::string error;
    // A fraction is refused, not truncated to 1. SetUp leaves count alone, so 3 is the value a new
    // Probe starts with.
    EXPECT_FALSE(WriteFieldJson(*probe, "count", 1.5, &error));
    EXPECT_EQ(error, "count: expected an integer, got 1.5");
    EXPECT_EQ(probe->count, 3);

    // The second element is bad: the first must not have been written either.
    json sounds = json::array({{{"clip", "new"}}, {{"volume", "loud"}}});
    // The place in the message is counted from the value being written: /1/volume is the volume of
    // its second element.
    EXPECT_FALSE(WriteFieldJson(*probe, "sounds", sounds, &error));
    EXPECT_NE(error.find("(at /1/volume in the value)"), std::string::npos) << error;
    EXPECT_EQ(probe->sounds[0].clip, "chop");
    EXPECT_EQ(probe->sounds.size(), 2u);

    EXPECT_TRUE(WriteFieldJson(*probe, "sounds.1.volume", 0.5, &error)) << error;
    EXPECT_EQ(probe->sounds[1].volume, 0.5f);
    EXPECT_TRUE(WriteFieldJson(*probe, "offset.z", -4, &error)) << error;
    EXPECT_EQ(probe->offset, Vec3(1, 2, -4));
    // An enum can be written by index as well as by name; index 1 is Busy, the value after Calm.
    EXPECT_TRUE(WriteFieldJson(*probe, "mood", 1, &error)) << error;
    EXPECT_EQ(probe->mood, Mood::Busy);
}

TEST_F(FieldJsonTest, references_are_written_and_read_by_path) {
    SceneObject* other = scene.CreateObject("Other");
    scene.CreateObject("Child", other);
    Probe* otherProbe = other->AddComponent<Probe>();
    std::string error;
    ASSERT_TRUE(WriteFieldJson(*probe, "target", "Other/Child", &error)) << error;
    // The partner field refers to a component, yet the value written is an object's path; the
    // Probe on that object is what gets stored, and it reads back as the same path.
    ASSERT_TRUE(WriteFieldJson(*probe, "partner", "Other", &error)) << error;
    EXPECT_EQ(probe->partner.get(), otherProbe);
    EXPECT_EQ(ReadFieldJson(*probe, "target"), json("Other/Child"));
    EXPECT_EQ(ReadFieldJson(*probe, "partner"), json("Other"));
    EXPECT_FALSE(WriteFieldJson(*probe, "target", "Other/Nobody", &error));
    EXPECT_EQ(error, "target: \"Other/Nobody\" names no object");

    // Child goes with its parent, so target, which still points at "Other/Child" after the refused
    // write, has lost its object once the Step is done.
    scene.Destroy(other);
    engine.Step();
    EXPECT_EQ(ReadFieldJson(*probe, "target"), json(nullptr)) << "a stale reference reads empty";
}

}  // namespace
}  // namespace tt::leveltest
