// The save in the browser: the key-value store on IndexedDB, for the web
// build. Reads come from memory, filled before the game starts by
// browser_store.js (linked as a --pre-js), which loads every entry of the
// "thumbtown" database while the page loads. Every change is handed to
// IndexedDB at once; the changes of one frame go in one transaction.
//
// A browser that refuses storage (private mode, quota, another tab holding
// the save) never stops the game: play goes on in memory, NotSavingReason()
// says why (the game's banner for unsaved play shows it), and IsWritten()
// answers false from then on.
#pragma once

#include <memory>

#include "platform/store/store.h"

namespace tt {

struct BrowserStoreOpen {
    std::unique_ptr<KeyValueStore> store;  // never null
    std::string error;                     // empty when the save loaded; one clear line otherwise
    int damaged = 0;                       // entries of a wrong shape, left untouched and not read
};

// Only in the Emscripten build, after the page's loader has run.
BrowserStoreOpen OpenBrowserStore();

}  // namespace tt
