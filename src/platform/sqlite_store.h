// Placeholder with the agreed interface; the store change fills it in.
#pragma once

#include <memory>
#include <string>

#include "platform/store.h"

namespace tt {

struct StoreOpenResult {
    std::unique_ptr<KeyValueStore> store;  // never null: an in-memory store when opening failed
    std::string error;                     // empty on success; one clear line otherwise
};

StoreOpenResult OpenSqliteStore(const std::string& path);
std::string DefaultSavePath();  // the save file under the user's data directory

}  // namespace tt
