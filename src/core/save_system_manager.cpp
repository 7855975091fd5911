/*
 * Typed saves and loads over the key-value store of the running engine. Saves and loads look the
 * store up afresh through EnabledStore, so with the switch off or no engine running a save does
 * nothing and a load returns its default. LoadChecked adds a test in front of the read: Fault
 * compares the stored value with the key's row, and Repair warns and writes the default over a bad
 * one. Vectors are split into one float key per component.
 */
#include "core/save_system_manager.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "core/logging.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/store.h"

namespace tt {
namespace {

// The running engine's store; null (with an error line) when no engine runs,
// which is a programmer's mistake, not a reason to crash.
KeyValueStore* Store() {
    Engine* engine = Engine::Current();
    if (!engine) {
        log::Error("[SAVE] - No engine is running; the save store cannot be reached.");
        return nullptr;
    }
    return &engine->store();
}

// The switch is tested before Store is called, so with saving off a missing engine logs no error.
KeyValueStore* EnabledStore() {
    return SaveSystemManager::saveSystemEnabled ? Store() : nullptr;
}

std::string Suffixed(std::string_view key, const char* suffix) {
    std::string k;
    // Two more characters are enough for the suffixes in use, "_x", "_y" and "_z".
    k.reserve(key.size() + 2);
    k.append(key).append(suffix);
    return k;
}

const char* KindWord(SavedKind kind) {
    switch (kind) {
        case SavedKind::Int:
            return "a whole number";
        case SavedKind::Float:
            return "a number";
        case SavedKind::Bool:
            return "a true/false value";
    }
    // Covers a number outside the enumerators; running off the end of a function that returns a
    // value is undefined.
    return "a value";
}

// The stored value as the warning shows it.
std::string Shown(const KeyValueStore& s, std::string_view key, StoreKind kind) {
    switch (kind) {
        case StoreKind::Int:
            return std::to_string(s.GetInt(key, 0)) + " (int)";
        case StoreKind::Float: {
            std::ostringstream out;
            out << s.GetFloat(key, 0);
            return out.str() + " (float)";
        }
        case StoreKind::String:
            return "\"" + s.GetString(key, "") + "\" (string)";
    }
    return "?";
}

// Ten digits print the largest 32-bit bound in full, as 2147483647; the stream's default of six
// would give 2.14748e+09.
std::string ShownNumber(double v) {
    std::ostringstream out;
    out << std::setprecision(10) << v;
    return out.str();
}

// Why the stored value under `key` cannot be used by `rule`; empty when it can
// (or when there is none). `max` narrows the rule's own end.
std::string Fault(const KeyValueStore& s, const SaveKeyRule& rule, std::string_view key,
                  double max) {
    const std::optional<StoreKind> kind = s.KindOf(key);
    // An absent key is no fault: the caller's plain read that follows carries the default with it.
    if (!kind) return {};
    // Bools are stored as whole numbers, so Int and Bool rows both want an Int. A float 1.0 under
    // a Bool key therefore counts as the wrong kind.
    const StoreKind wanted = rule.kind == SavedKind::Float ? StoreKind::Float : StoreKind::Int;
    if (*kind != wanted) return std::string("is not ") + KindWord(rule.kind);
    if (rule.kind == SavedKind::Bool) return {};  // any whole number is true or false
    const double v =
        rule.kind == SavedKind::Float ? double(s.GetFloat(key, 0)) : double(s.GetInt(key, 0));
    // Must come before the range test: both comparisons there are false for NaN, which would pass
    // as in range.
    if (!std::isfinite(v)) return "is not a finite number";
    // The reader's limit can tighten the row's but not widen it. A row of 0..2 with the default
    // `max` keeps 2, so a stored 5 "is outside 0..2"; a row up to 2147483647 with a `max` of 3
    // ends at 3.
    const double hi = std::min(rule.max, max);
    if (v < rule.min || v > hi)
        return "is outside " + ShownNumber(rule.min) + ".." + ShownNumber(hi);
    return {};
}

// Warns about a bad stored value and saves `repaired` over it; true when it did.
template <typename T>
bool Repair(KeyValueStore& s, const SaveKeyRule& rule, std::string_view key, double max, T repaired,
            const std::string& repairedText) {
    const std::string why = Fault(s, rule, key, max);
    if (why.empty()) return false;
    // The old value has to go into the text before SaveField overwrites it. KindOf holds a value
    // here, because Fault returns empty for an absent key.
    log::Warning("[LOAD] - Saved value " + Shown(s, key, *s.KindOf(key)) + " of \"" +
                 std::string(key) + "\" " + why + "; using " + repairedText + " and saving it.");
    // T selects the SaveField overload (int32_t, float or bool), so the repaired value is stored
    // in the kind its row asks for.
    SaveSystemManager::SaveField(key, repaired);
    return true;
}

}  // namespace

// With the store out of reach the default is returned unchecked, and nothing is repaired.
// Otherwise the final read sees either a value that Fault has accepted or no value at all.
int32_t SaveSystemManager::LoadChecked(SaveKey rule, std::string_view key, int32_t defaultValue,
                                       int32_t max) {
    KeyValueStore* s = EnabledStore();
    if (!s) return defaultValue;
    if (Repair(*s, RuleOf(rule), key, max, defaultValue, std::to_string(defaultValue)))
        return defaultValue;
    return s->GetInt(key, defaultValue);
}

float SaveSystemManager::LoadChecked(SaveKey rule, std::string_view key, float defaultValue) {
    KeyValueStore* s = EnabledStore();
    if (!s) return defaultValue;
    // There is no limit from the reader here, so the row's own `max` is passed, which leaves the
    // range as it is.
    if (Repair(*s, RuleOf(rule), key, RuleOf(rule).max, defaultValue, ShownNumber(defaultValue)))
        return defaultValue;
    return s->GetFloat(key, defaultValue);
}

bool SaveSystemManager::LoadChecked(SaveKey rule, std::string_view key, bool defaultValue) {
    KeyValueStore* s = EnabledStore();
    if (!s) return defaultValue;
    // Fault returns before it looks at the limits of a Bool row, so the `max` passed here has no
    // effect.
    if (Repair(*s, RuleOf(rule), key, RuleOf(rule).max, defaultValue,
               defaultValue ? "true" : "false"))
        return defaultValue;
    return s->GetInt(key, defaultValue ? 1 : 0) != 0;
}

// Remembers whether a group was really begun, so the destructor ends only what was started, even
// if the switch changes while the group lives.
SaveSystemManager::SaveGroup::SaveGroup() {
    if (KeyValueStore* s = EnabledStore()) {
        s->BeginGroup();
        open_ = true;
    }
}

SaveSystemManager::SaveGroup::~SaveGroup() {
    // The engine of the group's start: a group never outlives its frame.
    if (!open_) return;
    if (Engine* engine = Engine::Current()) engine->store().EndGroup();
}

// The catch-all templates in the header also end here, so an unsupported type shows up as one
// error line.
void SaveSystemManager::ReportIncorrectType(std::string_view line) {
    log::Error(line);
}

void SaveSystemManager::SaveField(std::string_view key, int32_t value) {
    if (KeyValueStore* s = EnabledStore()) s->SetInt(key, value);
}

void SaveSystemManager::SaveField(std::string_view key, float value) {
    if (KeyValueStore* s = EnabledStore()) s->SetFloat(key, value);
}

void SaveSystemManager::SaveField(std::string_view key, std::string_view value) {
    if (KeyValueStore* s = EnabledStore()) s->SetString(key, value);
}

// Without this overload a char pointer would convert to bool in preference to string_view and be
// saved as 1. The switch is tested first, so a null with saving off is not reported.
void SaveSystemManager::SaveField(std::string_view key, const char* value) {
    if (!saveSystemEnabled) return;
    if (!value) return ReportIncorrectType("[SAVE] - Incorrect Data Type!");
    SaveField(key, std::string_view(value));
}

void SaveSystemManager::SaveField(std::string_view key, bool value) {
    if (KeyValueStore* s = EnabledStore()) s->SetInt(key, value ? 1 : 0);
}

// A position saved under "Player Position" becomes the three keys "Player Position_x", "Player
// Position_y" and "Player Position_z"; no key holds the vector as a whole.
void SaveSystemManager::SaveField(std::string_view key, Vec3 value) {
    if (KeyValueStore* s = EnabledStore()) {
        s->SetFloat(Suffixed(key, "_x"), value.x);
        s->SetFloat(Suffixed(key, "_y"), value.y);
        s->SetFloat(Suffixed(key, "_z"), value.z);
    }
}

void SaveSystemManager::SaveField(std::string_view key, Vec2 value) {
    if (KeyValueStore* s = EnabledStore()) {
        s->SetFloat(Suffixed(key, "_x"), value.x);
        s->SetFloat(Suffixed(key, "_y"), value.y);
    }
}

int32_t SaveSystemManager::LoadField(std::string_view key, int32_t defaultValue) {
    KeyValueStore* s = EnabledStore();
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}

float SaveSystemManager::LoadField(std::string_view key, float defaultValue) {
    KeyValueStore* s = EnabledStore();
    return s ? s->GetFloat(key, defaultValue) : defaultValue;
}

std::string SaveSystemManager::LoadField(std::string_view key, std::string_view defaultValue) {
    KeyValueStore* s = EnabledStore();
    return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}

std::string SaveSystemManager::LoadField(std::string_view key, const char* defaultValue) {
    // A null default becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    if (!saveSystemEnabled) return defaultValue ? defaultValue : "";
    if (!defaultValue) {
        ReportIncorrectType("[LOAD] - Incorrect Data Type!");
        return {};
    }
    return LoadField(key, std::string_view(defaultValue));
}

bool SaveSystemManager::LoadField(std::string_view key, bool defaultValue) {
    KeyValueStore* s = EnabledStore();
    return s ? s->GetInt(key, defaultValue ? 1 : 0) != 0 : defaultValue;
}

// Each component is read with its own default, so when only the "_x" key is stored, y and z come
// from `defaultValue`.
Vec3 SaveSystemManager::LoadField(std::string_view key, Vec3 defaultValue) {
    KeyValueStore* s = EnabledStore();
    if (!s) return defaultValue;
    return {s->GetFloat(Suffixed(key, "_x"), defaultValue.x),
            s->GetFloat(Suffixed(key, "_y"), defaultValue.y),
            s->GetFloat(Suffixed(key, "_z"), defaultValue.z)};
}

Vec2 SaveSystemManager::LoadField(std::string_view key, Vec2 defaultValue) {
    KeyValueStore* s = EnabledStore();
    if (!s) return defaultValue;
    return {s->GetFloat(Suffixed(key, "_x"), defaultValue.x),
            s->GetFloat(Suffixed(key, "_y"), defaultValue.y)};
}

void SaveSystemManager::ClearAllData() {
    // Goes through Store rather than EnabledStore, which is why the switch does not stop it.
    if (KeyValueStore* s = Store()) s->DeleteAll();
    Logging::Log("All Data Cleared!");
}

}  // namespace tt
