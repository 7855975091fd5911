/*
 * Checks that a player position survives a save and load through three float keys, and that a spot
 * which can't be read whole is replaced by the start. SavePosition is given no store, yet its
 * values turn up in engine.store(), so the tests rely on the fixture's engine and its fresh memory
 * store. The log is shared state too: it is cleared in SetUp and again around the repairs, so that
 * Warnings() shows only what the last load said.
 */
#include "app/web/saved_position.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/save_system_manager.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/store.h"

namespace tt::web {
namespace {

constexpr Vec3 kStart{1, 2, 3};

class SavedPositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveSystemManager::saveSystemEnabled = true;
        engine.SetStore(MakeMemoryStore());
        log::Clear();
    }
    // Takes every level but Info, so an empty result means there were no errors either.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const LogLine& l : log::Lines())
            if (l.level != LogLevel::Info) out.push_back(l.text);
        return out;
    }
    // The -1 fallback matches no part of kStart, so a missing key can't pass for a repaired one.
    Vec3 Stored() {
        const KeyValueStore& s = engine.store();
        return {s.GetFloat("Player Position_x", -1), s.GetFloat("Player Position_y", -1),
                s.GetFloat("Player Position_z", -1)};
    }

    Engine engine;
};

TEST_F(SavedPositionTest, a_saved_spot_comes_back_as_it_was_saved) {
    SavePosition({-40.5f, 0.25f, 812});
    const std::optional<Vec3> back = LoadSavedPosition(engine.store(), kStart);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, -40.5f);
    EXPECT_EQ(back->y, 0.25f);
    EXPECT_EQ(back->z, 812);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SavedPositionTest, with_no_spot_saved_there_is_none_and_nothing_is_written) {
    EXPECT_FALSE(LoadSavedPosition(engine.store(), kStart));
    EXPECT_FALSE(engine.store().HasKey("Player Position_x"));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SavedPositionTest, a_damaged_or_partial_spot_is_told_and_the_start_saved_in_its_place) {
    using Write = std::function<void(KeyValueStore&)>;
    struct Case {
        const char* what;
        Write damage;
        const char* key;  // the key the warning names
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each write spoils one key of a full spot. The int 4 is refused although its value would fit,
    // so the stored type counts as well.
    const std::vector<Case> cases = {
        {"a string", [](KeyValueStore& s) { s.SetString("Player Position_y", "up"); }, "_y"},
        {"not a number", [nan](KeyValueStore& s) { s.SetFloat("Player Position_x", nan); }, "_x"},
        {"far past every island", [](KeyValueStore& s) { s.SetFloat("Player Position_z", 1e30f); },
         "_z"},
        {"a whole number", [](KeyValueStore& s) { s.SetInt("Player Position_x", 4); }, "_x"},
        {"a part missing", [](KeyValueStore& s) { s.DeleteKey("Player Position_z"); }, "_z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Order matters: DeleteAll drops the start left by the previous case, and the damage must
        // follow the save, which would overwrite it. {10, 20, 30} differs from kStart on each
        // axis, so a leftover part shows.
        engine.store().DeleteAll();
        SavePosition({10, 20, 30});
        c.damage(engine.store());
        log::Clear();
        EXPECT_FALSE(LoadSavedPosition(engine.store(), kStart));
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("\"Player Position") + c.key + "\""),
                  std::string::npos)
            << warnings[0];
        // The whole spot is the start now, not a mix of the two.
        const Vec3 stored = Stored();
        EXPECT_EQ(stored.x, kStart.x);
        EXPECT_EQ(stored.y, kStart.y);
        EXPECT_EQ(stored.z, kStart.z);
        log::Clear();
        ASSERT_TRUE(LoadSavedPosition(engine.store(), kStart));
        EXPECT_TRUE(Warnings().empty()) << "and needs no repair again";
    }
}

}  // namespace
}  // namespace tt::web
