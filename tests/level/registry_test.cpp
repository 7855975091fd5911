/*
 * Checks the description of component types that DescribeComponentTypes returns as JSON. The test
 * registers its own types and the platform's, finds the entry for Probe, and looks up its fields
 * by name through FieldNamed to compare them with hand-written entries. Registration has to come
 * first, since the listing can show just the types registered by then.
 */
#include "level/registry.h"

#include <gtest/gtest.h>

#include "level/level_test_types.h"

namespace tt::leveltest {
namespace {

using nlohmann::json;

// The result points into type, so the listing must outlive it. A name that is absent gives
// nullptr, which the callers assert on before reading.
const json* FieldNamed(const json& type, const std::string& name) {
    for (const json& f : type["fields"])
        if (f["name"] == name) return &f;
    return nullptr;
}

TEST(Registry, the_listing_gives_every_field_with_kind_and_default_and_every_operation) {
    RegisterLevelTestTypes();
    RegisterPlatformTypes();
    RegisterPlatformTypes();  // twice is harmless
    const json all = DescribeComponentTypes();
    const json* probe = nullptr;
    for (const json& t : all)
        if (t["type"] == "Probe") probe = &t;
    ASSERT_NE(probe, nullptr);

    // Whole objects are compared, so a missing or an additional key fails too. Numbers match by
    // value across integer and float, which lets the default 0 stand for 0.0.
    const std::pair<const char*, json> expected[] = {
        {"speed", {{"name", "speed"}, {"kind", "float"}, {"default", 2.5}}},
        {"count", {{"name", "count"}, {"kind", "int"}, {"default", 3}}},
        {"size2", {{"name", "size2"}, {"kind", "vec2"}, {"default", {1, 2}}}},
        {"mood",
         {{"name", "mood"},
          {"kind", "enum"},
          {"default", "Calm"},
          {"values", {"Calm", "Busy", "Angry"}}}},
        {"partner",
         {{"name", "partner"}, {"kind", "reference"}, {"default", nullptr}, {"target", "Probe"}}},
        {"weights",
         {{"name", "weights"},
          {"kind", "list"},
          {"default", json::array()},
          {"element", {{"kind", "float"}, {"default", 0}}}}},
        {"onFire", {{"name", "onFire"}, {"kind", "actions"}, {"default", json::array()}}},
    };
    for (auto& [name, want] : expected) {
        const json* field = FieldNamed(*probe, name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(*field, want) << name;
    }
    const json* sounds = FieldNamed(*probe, "sounds");
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ((*sounds)["element"]["kind"], "record");
    EXPECT_EQ((*sounds)["element"]["fields"][1],
              json({{"name", "volume"}, {"kind", "float"}, {"default", 1}}));
    EXPECT_EQ((*probe)["operations"], json::array({{{"name", "Fire"}, {"signature", "(int)"}}}));

    for (const json& t : all) {
        if (t["type"] != "Counter") continue;
        EXPECT_EQ(t["operations"][1], json({{"name", "Add"}, {"signature", "(int,float,string)"}}));
    }
}

}  // namespace
}  // namespace tt::leveltest
