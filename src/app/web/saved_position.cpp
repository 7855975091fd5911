#include "app/web/saved_position.h"

#include <string>

#include "core/save_keys.h"
#include "core/save_system_manager.h"
#include "platform/base/log.h"
#include "platform/store/store.h"

namespace tt::web {

std::optional<Vec3> LoadSavedPosition(KeyValueStore& store, Vec3 start) {
    const std::string base = kPositionKey;
    const std::string keys[3] = {base + "_x", base + "_y", base + "_z"};
    if (!store.HasKey(keys[0]) && !store.HasKey(keys[1]) && !store.HasKey(keys[2]))
        return std::nullopt;
    const float fallback[3] = {start.x, start.y, start.z};
    float read[3] = {};
    bool usable = true;
    for (int i = 0; i < 3; ++i) {
        if (!store.HasKey(keys[i])) {
            log::Warning("[LOAD] - \"" + keys[i] + "\" is missing from the saved spot; the " +
                         "character starts at the level's start.");
            usable = false;
            continue;
        }
        // The check hands back the fallback, and saves it, when the stored
        // value cannot be a spot; what it read is usable only when it is what
        // was stored.
        const bool storedFloat = store.KindOf(keys[i]) == StoreKind::Float;
        const float stored = store.GetFloat(keys[i], 0);
        read[i] = SaveSystemManager::LoadChecked(SaveKey::PlayerPosition, keys[i], fallback[i]);
        if (!storedFloat || !(read[i] == stored)) usable = false;
    }
    if (usable) return Vec3{read[0], read[1], read[2]};
    // One bad component would put the character at a spot it never stood on.
    SavePosition(start);
    return std::nullopt;
}

void SavePosition(Vec3 at) {
    SaveSystemManager::SaveField(kPositionKey, at);
}

}  // namespace tt::web
