#include "core/save_system_manager.h"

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

KeyValueStore* EnabledStore() {
    return SaveSystemManager::saveSystemEnabled ? Store() : nullptr;
}

std::string Suffixed(std::string_view key, const char* suffix) {
    std::string k;
    k.reserve(key.size() + 2);
    k.append(key).append(suffix);
    return k;
}

}  // namespace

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

void SaveSystemManager::SaveField(std::string_view key, const char* value) {
    if (!saveSystemEnabled) return;
    if (!value) return ReportIncorrectType("[SAVE] - Incorrect Data Type!");
    SaveField(key, std::string_view(value));
}

void SaveSystemManager::SaveField(std::string_view key, bool value) {
    if (KeyValueStore* s = EnabledStore()) s->SetInt(key, value ? 1 : 0);
}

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
    if (KeyValueStore* s = Store()) s->DeleteAll();
    Logging::Log("All Data Cleared!");
}

}  // namespace tt
