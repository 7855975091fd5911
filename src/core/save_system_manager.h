// The game's only way to its saved progress. A component saves a value the
// moment it changes and loads it once, at start, passing its level value as
// the default. Writes go straight to the running engine's store; there is no
// batching and no save slot.
//
// Supported: int32_t, float, bool (as integer 1 or 0; any non-zero integer
// reads as true), strings, Vec3 and Vec2 (one float per component under
// key + "_x", "_y", "_z"). Any other type (double, int64_t, an enum...) stores
// nothing, logs "[SAVE] - Incorrect Data Type!" or "[LOAD] - Incorrect Data
// Type!", and a load returns that type's zero value.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/save_keys.h"
#include "platform/base/math.h"

namespace tt {

class SaveSystemManager {
public:
    SaveSystemManager() = delete;

    static inline bool saveSystemEnabled =
        true;  // master switch: when false nothing is saved or read

    static void SaveField(std::string_view key, int32_t value);
    static void SaveField(std::string_view key, float value);
    static void SaveField(std::string_view key, std::string_view value);
    static void SaveField(std::string_view key, const char* value);  // null: wrong type
    static void SaveField(std::string_view key, bool value);
    static void SaveField(std::string_view key, Vec3 value);
    static void SaveField(std::string_view key, Vec2 value);
    template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void SaveField(
        std::string_view, const T&) {
        ReportIncorrectType("[SAVE] - Incorrect Data Type!");
    }

    static int32_t LoadField(std::string_view key, int32_t defaultValue);
    static float LoadField(std::string_view key, float defaultValue);
    static std::string LoadField(std::string_view key, std::string_view defaultValue);
    static std::string LoadField(std::string_view key,
                                 const char* defaultValue);  // null: wrong type
    static bool LoadField(std::string_view key, bool defaultValue);
    static Vec3 LoadField(std::string_view key, Vec3 defaultValue);
    static Vec2 LoadField(std::string_view key, Vec2 defaultValue);
    template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static T
        LoadField(std::string_view, const T&) {
        ReportIncorrectType("[LOAD] - Incorrect Data Type!");
        return T{};
    }

    // Loads a key of the save key table (save_keys.h). A stored value of the
    // wrong kind, not finite or outside the row's range (narrowed by `max`
    // where only the reader knows the end, such as the number of characters)
    // is replaced by `defaultValue`: one warning names the key and the value,
    // and the default is saved in its place.
    static int32_t LoadChecked(SaveKey rule, std::string_view key, int32_t defaultValue,
                               int32_t max = std::numeric_limits<int32_t>::max());
    static float LoadChecked(SaveKey rule, std::string_view key, float defaultValue);
    static bool LoadChecked(SaveKey rule, std::string_view key, bool defaultValue);

    static void ClearAllData();  // deletes every key, even when the switch is off

    // While one lives, the saves made reach the store together or not at all
    // (a game ended in between keeps neither). For values that are only right
    // side by side, such as money moved from one key to another.
    class SaveGroup {
    public:
        SaveGroup();
        ~SaveGroup();
        SaveGroup(const SaveGroup&) = delete;
        SaveGroup& operator=(const SaveGroup&) = delete;

    private:
        bool open_ = false;
    };

private:
    static void ReportIncorrectType(std::string_view line);
};

}  // namespace tt
