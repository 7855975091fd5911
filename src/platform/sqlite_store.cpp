#include "platform/sqlite_store.h"

namespace tt {

StoreOpenResult OpenSqliteStore(const std::string& path) {
    return {MakeMemoryStore(), "[LOAD] - SQLite store not built yet: " + path};
}

std::string DefaultSavePath() { return "thumbtown-save.sqlite"; }

}  // namespace tt
