// Every key of the save key table, read back from a real save file holding a
// value no play can have written: the reader gets its default, one warning
// names the key and the value, and the file then holds the default.
#include "core/save_keys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/save_system_manager.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
// NaN compares unequal to everything, itself included, so a plain range test written as "below or
// above" would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The row's pattern with each {part} filled in, as a reader would build the
// key; the row's number keeps keys of rows such as "{pile name}" and
// "{block name}" apart.
std::string KeyFrom(const SaveKeyRule& rule) {
    const std::string_view pattern = rule.pattern;
    std::string key;
    bool inBraces = false;
    for (char c : pattern) {
        if (c == '{') {
            inBraces = true;
            // The whole placeholder becomes one sample word: a row with id 7 and the pattern
            // "{pile name}" gives "Sample7". Text outside the braces is kept as it is.
            key += "Sample" + std::to_string(static_cast<int>(rule.id));
        } else if (c == '}') {
            inBraces = false;
        } else if (!inBraces) {
            key += c;
        }
    }
    return key;
}

// One way to damage a key: write puts the value straight into the store, past the checks of
// SaveSystemManager, and shown must then appear in the warning.
struct BadValue {
    std::string name;
    std::function<void(KeyValueStore&, const std::string&)> write;
    std::string shown;  // how the warning names the value
};

// The position in the returned list is the round in which the value is tried, and the lists differ
// in length by kind: two for Bool, four or five for Int, seven for Float. A string comes first for
// every kind.
std::vector<BadValue> BadValuesFor(const SaveKeyRule& rule) {
    auto asFloat = [](float v) {
        return [v](KeyValueStore& s, const std::string& k) { s.SetFloat(k, v); };
    };
    auto asInt = [](int32_t v) {
        return [v](KeyValueStore& s, const std::string& k) { s.SetInt(k, v); };
    };
    std::vector<BadValue> bad = {
        {"a string", [](KeyValueStore& s, const std::string& k) { s.SetString(k, "lots"); },
         "\"lots\" (string)"}};
    switch (rule.kind) {
        case SavedKind::Float:
            bad.push_back({"NaN", asFloat(kNaN), "nan (float)"});
            bad.push_back({"+inf", asFloat(kInf), "inf (float)"});
            bad.push_back({"-inf", asFloat(-kInf), "-inf (float)"});
            bad.push_back({"huge", asFloat(1e30f), "1e+30 (float)"});
            {
                // Below the row's range: negative for rows that start at zero.
                const float below = static_cast<float>(std::min(-7.0, rule.min - 7));
                // A stream prints -7 as "-7", where std::to_string would give "-7.000000" and not
                // match the expected text.
                std::ostringstream shown;
                shown << below << " (float)";
                bad.push_back({"below the range", asFloat(below), shown.str()});
            }
            // The number itself could be converted, but an integer stored under a float key still
            // counts as the wrong type.
            bad.push_back({"an integer", asInt(3), "3 (int)"});
            break;
        case SavedKind::Int:
            bad.push_back({"a float", asFloat(2.5f), "2.5 (float)"});
            bad.push_back(
                {"lowest", asInt(std::numeric_limits<int32_t>::min()), "-2147483648 (int)"});
            // Checks that the lower end is exact. The subtraction needs a row minimum above the
            // lowest int32.
            bad.push_back({"just below", asInt(static_cast<int32_t>(rule.min) - 1),
                           std::to_string(static_cast<int32_t>(rule.min) - 1) + " (int)"});
            // A row that reaches the largest int32 has no integer above it, and adding one would
            // overflow.
            if (rule.max < std::numeric_limits<int32_t>::max())
                bad.push_back({"just above", asInt(static_cast<int32_t>(rule.max) + 1),
                               std::to_string(static_cast<int32_t>(rule.max) + 1) + " (int)"});
            break;
        // Integers are not listed because any of them is a valid bool; just the wrong types are
        // bad.
        case SavedKind::Bool:
            bad.push_back({"a float", asFloat(1), "1 (float)"});
            break;
    }
    return bad;
}

// Works on a real SQLite file in a temporary directory of its own. The save switch is static, so
// SetUp turns it on whatever ran before.
class SaveKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tt-save-keys-XXXXXX").string();
        // mkdtemp replaces the X's inside the string it is given, so the buffer must be writable
        // and dir can be taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        SaveSystemManager::saveSystemEnabled = true;
    }
    void TearDown() override {
        // Lets go of the SQLite store before its directory is deleted.
        engine.SetStore(MakeMemoryStore());
        // With an error code remove_all reports failure instead of throwing, so a cleanup problem
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Closes the save and opens it again, so what follows reads the file.
    void Reopen() {
        // The old store is replaced first, so the file is not open twice and nothing held in
        // memory can answer for it.
        engine.SetStore(MakeMemoryStore());
        StoreOpenResult opened = OpenSqliteStore((dir / "save.sqlite").string());
        ASSERT_EQ(opened.error, "");
        engine.SetStore(std::move(opened.store));
    }
    // Collects whatever is above information level, so an unexpected error counts as well as a
    // warning.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const LogLine& l : log::Lines())
            if (l.level != LogLevel::Info) out.push_back(l.text);
        return out;
    }

    fs::path dir;
    Engine engine;
};

// A float inside a row's range, and none of the bad values.
float Middle(const SaveKeyRule& rule) {
    // For a range of 0 to 100 this is 50, well away from both ends.
    return static_cast<float>(rule.min + (rule.max - rule.min) / 2);
}

// The reader's default for a row, in range, and distinct from the bad values.
struct Loaded {
    double value;
    bool isDefault;
};

// Loads with a default that differs from the bad values and reports whether it came back. Int rows
// use their minimum, which the bad integers lie outside. A NaN that slipped through would also
// show, since it equals no default.
Loaded LoadRow(const SaveKeyRule& rule, const std::string& key) {
    switch (rule.kind) {
        case SavedKind::Int: {
            const int32_t def = static_cast<int32_t>(rule.min);
            const int32_t got = SaveSystemManager::LoadChecked(rule.id, key, def);
            return {double(got), got == def};
        }
        case SavedKind::Float: {
            const float def = Middle(rule);
            const float got = SaveSystemManager::LoadChecked(rule.id, key, def);
            return {double(got), got == def};
        }
        case SavedKind::Bool: {
            const bool got = SaveSystemManager::LoadChecked(rule.id, key, true);
            return {double(got), got};
        }
    }
    // Reached only for a kind the switch does not know; it reports failure, so a new kind cannot
    // pass unnoticed.
    return {0, false};
}

TEST_F(SaveKeysTest,
       a_bad_stored_value_under_any_key_gives_its_default_one_warning_and_is_repaired) {
    // Round n puts the n-th bad value of its kind under every key at once.
    for (size_t round = 0;; ++round) {
        std::vector<std::pair<const SaveKeyRule*, BadValue>> written;
        Reopen();
        // The file outlives the round, so values repaired in the previous one are removed.
        engine.store().DeleteAll();
        for (const SaveKeyRule& rule : kSaveKeyTable) {
            std::vector<BadValue> bad = BadValuesFor(rule);
            if (round >= bad.size()) continue;
            bad[round].write(engine.store(), KeyFrom(rule));
            written.emplace_back(&rule, bad[round]);
        }
        if (written.empty()) break;
        // Makes the loads below read what reached the file.
        Reopen();
        for (const auto& [rule, bad] : written) {
            SCOPED_TRACE(std::string(rule->pattern) + " holding " + bad.name);
            const std::string key = KeyFrom(*rule);
            log::Clear();
            const Loaded loaded = LoadRow(*rule, key);
            EXPECT_TRUE(loaded.isDefault) << "got " << loaded.value;
            const std::vector<std::string> warnings = Warnings();
            // Has to stop the test on a mismatch, because the next lines index the first warning.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("\"" + key + "\""), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(bad.shown), std::string::npos) << warnings[0];
        }
        // Reads the file afresh: a bad value still in it would warn a second time.
        Reopen();
        log::Clear();
        for (const auto& [rule, bad] : written) {
            SCOPED_TRACE(std::string(rule->pattern) + " repaired from " + bad.name);
            EXPECT_TRUE(LoadRow(*rule, KeyFrom(*rule)).isDefault)
                << "the default is now in the file";
        }
        EXPECT_TRUE(Warnings().empty()) << "and needs no repair again";
    }
}

TEST_F(SaveKeysTest, values_play_can_write_load_as_they_are_without_a_warning) {
    Reopen();
    for (const SaveKeyRule& rule : kSaveKeyTable) {
        SCOPED_TRACE(rule.pattern);
        const std::string key = KeyFrom(rule);
        log::Clear();
        switch (rule.kind) {
            case SavedKind::Int:
                engine.store().SetInt(key, static_cast<int32_t>(rule.min));
                // Both ends belong to the range, so the row's minimum and maximum load unchanged.
                EXPECT_EQ(SaveSystemManager::LoadChecked(rule.id, key, 1), rule.min);
                engine.store().SetInt(key, static_cast<int32_t>(rule.max));
                EXPECT_EQ(SaveSystemManager::LoadChecked(rule.id, key, 1), rule.max);
                break;
            case SavedKind::Float:
                // The default is the middle of the range, so getting the maximum back shows that
                // the stored value was used.
                engine.store().SetFloat(key, static_cast<float>(rule.max));
                EXPECT_EQ(SaveSystemManager::LoadChecked(rule.id, key, Middle(rule)),
                          static_cast<float>(rule.max));
                break;
            case SavedKind::Bool:
                engine.store().SetInt(key, 5);  // any non-zero integer is true
                EXPECT_TRUE(SaveSystemManager::LoadChecked(rule.id, key, false));
                break;
        }
        // The suffix makes a key that was never written. That is normal for a new game, so the
        // default comes back without a warning.
        EXPECT_FALSE(SaveSystemManager::LoadChecked(rule.id, key + "Missing", false));
        EXPECT_TRUE(Warnings().empty());
    }
}

TEST_F(SaveKeysTest, a_readers_narrower_end_refuses_a_value_past_it) {
    Reopen();
    engine.store().SetInt("Character Index", 3);
    log::Clear();
    // The last argument lowers the upper end to 2 for this call. The stored 3 is refused, the
    // default 0 comes back, and the warning quotes the narrowed range.
    EXPECT_EQ(SaveSystemManager::LoadChecked(SaveKey::CharacterIndex, "Character Index", 0, 2), 0);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("outside 0..2"), std::string::npos) << Warnings()[0];
}

}  // namespace
}  // namespace tt
