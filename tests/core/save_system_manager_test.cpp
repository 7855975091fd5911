/*
 * Checks how SaveSystemManager maps typed fields onto the key-value store. Fields go in through
 * its static calls and are then read directly from the engine's store, or the other way round, so
 * both directions are tested apart. The C++ type of the argument picks the slot, and a load must
 * use the type that was saved. A static switch turns saving and loading off for the whole process.
 */
#include "core/save_system_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/logging.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/store.h"

namespace tt {
namespace {

using SSM = SaveSystemManager;

// The switch is restored after the test as well as before it, so a test that turns it off cannot
// affect others, even if it stops at a failed assertion.
class SaveSystemManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::Clear();
        SSM::saveSystemEnabled = true;
    }
    void TearDown() override { SSM::saveSystemEnabled = true; }

    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const LogLine& l : log::Lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    Engine engine;
    // Bound while the fixture is constructed, so it must stay declared after engine: members are
    // initialised in the order of declaration.
    KeyValueStore& store = engine.store();
};

TEST_F(SaveSystemManagerTest, true_is_stored_as_integer_one_and_loads_back_true) {
    SSM::SaveField("hapticsEnabled", true);
    // Bools share the integer slot. The default -1 would reveal a key that was not written.
    EXPECT_EQ(store.GetInt("hapticsEnabled", -1), 1);
    EXPECT_TRUE(SSM::LoadField("hapticsEnabled", false));
    SSM::SaveField("hapticsEnabled", false);
    EXPECT_EQ(store.GetInt("hapticsEnabled", -1), 0);
    EXPECT_FALSE(SSM::LoadField("hapticsEnabled", true));
}

TEST_F(SaveSystemManagerTest, any_non_zero_integer_loads_as_true) {
    SSM::SaveField("Character Chosen", 5);
    EXPECT_TRUE(SSM::LoadField("Character Chosen", false));
    SSM::SaveField("Character Chosen", -1);
    EXPECT_TRUE(SSM::LoadField("Character Chosen", false));
}

TEST_F(SaveSystemManagerTest, each_type_goes_to_its_own_slot) {
    SSM::SaveField("i", 7);
    SSM::SaveField("f", 0.5f);
    SSM::SaveField("s", "text");  // a literal is a string, never a bool
    SSM::SaveField("t", std::string("more"));
    EXPECT_EQ(store.GetInt("i", 0), 7);
    EXPECT_EQ(store.GetFloat("f", 0), 0.5f);
    EXPECT_EQ(store.GetString("s", ""), "text");
    EXPECT_EQ(store.GetString("t", ""), "more");
    EXPECT_EQ(store.Entries().size(), 4u);
    // A load with another type than was saved gets its default.
    EXPECT_EQ(SSM::LoadField("f", -1), -1);
    EXPECT_EQ(SSM::LoadField("i", 2.0f), 2.0f);
    EXPECT_EQ(SSM::LoadField("i", "none"), "none");
    EXPECT_TRUE(SSM::LoadField("s", true));
}

TEST_F(SaveSystemManagerTest, a_never_written_key_loads_exactly_the_default_of_every_type) {
    EXPECT_EQ(SSM::LoadField("Sawupgrade Index", -1), -1);
    EXPECT_EQ(SSM::LoadField("moneyCount", 0), 0);
    EXPECT_EQ(SSM::LoadField("moneyCount", INT32_MIN), INT32_MIN);
    EXPECT_EQ(SSM::LoadField("speed", 4.75f), 4.75f);
    EXPECT_EQ(SSM::LoadField("speed", -0.0f), -0.0f);
    // -0.0 and 0.0 compare equal, so the sign has to be checked separately.
    EXPECT_TRUE(std::signbit(SSM::LoadField("speed", -0.0f)));
    EXPECT_EQ(SSM::LoadField("name", "Bob"), "Bob");
    EXPECT_EQ(SSM::LoadField("name", std::string()), "");
    EXPECT_TRUE(SSM::LoadField("flag", true));
    EXPECT_FALSE(SSM::LoadField("flag", false));
    EXPECT_EQ(SSM::LoadField("pos", Vec3(1, -2, 3)), Vec3(1, -2, 3));
    EXPECT_EQ(SSM::LoadField("uv", Vec2(0.25f, 8)), Vec2(0.25f, 8));
    // Loading a missing key must not write the default back.
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SaveSystemManagerTest, with_the_switch_off_nothing_is_saved_and_loads_give_their_default) {
    SSM::SaveField("moneyCount", 10);
    SSM::saveSystemEnabled = false;
    SSM::SaveField("moneyCount", 99);
    SSM::SaveField("hapticsEnabled", true);
    SSM::SaveField("name", "x");
    SSM::SaveField("pos", Vec3(1, 2, 3));
    SSM::SaveField("odd", 1.0);  // skipped silently too
    EXPECT_EQ(SSM::LoadField("moneyCount", 3), 3);
    EXPECT_FALSE(SSM::LoadField("hapticsEnabled", false));
    EXPECT_EQ(SSM::LoadField("pos", Vec3(7, 7, 7)), Vec3(7, 7, 7));
    EXPECT_EQ(SSM::LoadField("name", "d"), "d");
    // What remains is the 10 saved before the switch went off; the later 99 did not replace it.
    EXPECT_EQ(store.Entries().size(), 1u);
    EXPECT_EQ(store.GetInt("moneyCount", 0), 10);
}

TEST_F(SaveSystemManagerTest, a_vector_takes_one_float_key_per_component) {
    SSM::SaveField("K", Vec3(1.5f, -2, 3));
    SSM::SaveField("P", Vec2(4, 5));
    std::vector<std::string> keys;
    for (const StoreEntry& e : store.Entries()) {
        keys.push_back(e.key);
        EXPECT_EQ(e.kind, StoreKind::Float);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"K_x", "K_y", "K_z", "P_x", "P_y"}));
    EXPECT_EQ(SSM::LoadField("K", Vec3()), Vec3(1.5f, -2, 3));
    EXPECT_EQ(SSM::LoadField("P", Vec2()), Vec2(4, 5));

    // Components fall back one by one: with y gone, the result takes 9 from the default and keeps
    // the stored 1.5 and 3.
    store.DeleteKey("K_y");
    EXPECT_EQ(SSM::LoadField("K", Vec3(9, 9, 9)), Vec3(1.5f, 9, 3));
}

TEST_F(SaveSystemManagerTest, clear_all_data_empties_the_store_even_with_the_switch_off) {
    SSM::SaveField("hapticsEnabled", true);
    SSM::SaveField("Character Chosen", true);
    SSM::SaveField("moneyCount", 500);
    SSM::saveSystemEnabled = false;
    // Clearing does not obey the switch, unlike saving and loading.
    SSM::ClearAllData();
    EXPECT_TRUE(store.Entries().empty());
    // SetUp emptied the log, so this also shows that the saves above logged nothing.
    ASSERT_EQ(log::Lines().size(), 1u);
    EXPECT_EQ(log::Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log::Lines()[0].text, "All Data Cleared!");
    // Later changes are saved again.
    SSM::saveSystemEnabled = true;
    SSM::SaveField("moneyCount", 1);
    EXPECT_EQ(store.GetInt("moneyCount", 0), 1);
}

// Calm is the enumerator with value zero, which is what a load of this unsupported type returns.
enum class Mood { Calm, Busy };
// The member initialiser makes a value-initialised Odd hold 3 rather than 0, so the test can tell
// the two apart.
struct Odd {
    int a = 3;
};

// Near relatives of the supported types are refused too: double is not taken as float, nor int64_t
// or unsigned as int. Each of the six saves logs one error and leaves the store empty.
TEST_F(SaveSystemManagerTest, other_types_store_nothing_and_load_their_zero_value) {
    SSM::SaveField("d", 2.5);
    SSM::SaveField("l", int64_t{5});
    SSM::SaveField("u", 5u);
    SSM::SaveField("m", Mood::Busy);
    SSM::SaveField("o", Odd{});
    // A null pointer has the type of a string but no text to store, so it is refused like a wrong
    // type.
    SSM::SaveField("n", static_cast<const char*>(nullptr));
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(Errors(), std::vector<std::string>(6, "[SAVE] - Incorrect Data Type!"));

    log::Clear();
    // An integer is present under "l", yet the int64_t load below still gives 0, so the stored
    // value is not used for an unsupported type.
    store.SetInt("l", 7);
    // Zero, not the 2.5 passed in: an unsupported type ignores the caller's default.
    EXPECT_EQ(SSM::LoadField("d", 2.5), 0.0);
    EXPECT_EQ(SSM::LoadField("l", int64_t{5}), 0);
    EXPECT_EQ(SSM::LoadField("m", Mood::Busy), Mood::Calm);
    EXPECT_EQ(SSM::LoadField("o", Odd{9}).a, 3);  // a value-initialised Odd, not the default passed
    EXPECT_EQ(SSM::LoadField("n", static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Errors(), std::vector<std::string>(5, "[LOAD] - Incorrect Data Type!"));
}

// The text arrives unchanged, with no prefix added.
TEST(Logging, writes_an_information_line) {
    log::Clear();
    Logging::Log("Exchanging...");
    ASSERT_EQ(log::Lines().size(), 1u);
    EXPECT_EQ(log::Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log::Lines()[0].text, "Exchanging...");
}

}  // namespace
}  // namespace tt
