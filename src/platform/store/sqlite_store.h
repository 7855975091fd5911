// The save file: the key-value store on an SQLite database, one autocommit
// write per save. A write that returned survives the process being killed
// right after it (WAL journal, synchronous=NORMAL). Checkpoints, which sync,
// never run inside a save: a thread of the store's own runs them within a
// second of a write, and the store runs one at close.
//
// Reads come from memory: the store keeps every value it holds, so a load
// costs no disk access and the game sees its values even when writes fail.
//
// A file that is damaged, belongs to another program, is in use by another
// running game or cannot be written is never changed: the open falls back to
// an in-memory store and says why in one line. A write that fails during play
// (disk full) keeps the value in memory, logs one "[SAVE] - " line for the
// first failure and then a count at 10, 100, 1000..., and is written again
// (every two seconds while the game saves, at Checkpoint() and at close).
// Only one running game holds a save; a second one plays in memory.
#pragma once

#include <memory>
#include <string>

#include "platform/store/store.h"

namespace tt {

struct StoreOpenResult {
    std::unique_ptr<KeyValueStore> store;  // never null: an in-memory store when opening failed
    std::string error;                     // empty on success; one clear line otherwise
};

// How hard each save holds on to the disk. The game uses the default; the
// other is there to be measured against it (bench/store_bench.cpp).
enum class SaveSync {
    Journal,      // a save is durable once written; the checkpoints sync (synchronous=NORMAL)
    EveryCommit,  // every save syncs the journal before it returns (synchronous=FULL)
};

// Opens or creates the save at `path`. Also makes the process ignore SIGXFSZ,
// so that a file size limit fails a write instead of ending the game.
StoreOpenResult OpenSqliteStore(const std::string& path, SaveSync sync = SaveSync::Journal);
std::string DefaultSavePath();  // save.sqlite in the user's data directory, created on demand

}  // namespace tt
