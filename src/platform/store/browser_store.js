// The save in the browser's IndexedDB: database "thumbtown", object store
// "save", one record per key: {kind: 0 int | 1 float | 2 string, value}, a
// string's value being its bytes (Uint8Array) so that any byte survives.
// Linked as a --pre-js: the whole save is read before main() runs, and
// browser_store.cpp writes through put/remove/clear. A failure never stops
// the game: it is kept in ttSave.error, which the game's banner for unsaved
// play shows (NotSavingReason), and play goes on in memory.
Module.ttSave = (function() {
    const DB = 'thumbtown';
    const STORE = 'save';
    const OPEN_TIMEOUT_MS = 4000;  // some private modes never answer the open
    const save = {entries: [], error: '', db: null, queue: [], flushing: false, pending: 0};

    function fail(text) {
        if (save.error) return;
        save.error = text;
        save.db = null;
        save.queue.length = 0;
        console.error('Saving is off: ' + text);
    }

    save.kindOf = function(i) {
        const e = save.entries[i];
        if (!e || typeof e.key !== 'string' || !e.value && e.value !== 0) return -1;
        if (e.kind === 0)
            return Number.isInteger(e.value) && e.value >= -2147483648 && e.value <= 2147483647 ?
                0 :
                -1;
        if (e.kind === 1) return typeof e.value === 'number' ? 1 : -1;
        if (e.kind === 2) return e.value instanceof Uint8Array ? 2 : -1;
        return -1;
    };

    function writeFailed(name) {
        fail(
            name === 'QuotaExceededError' ? 'the browser\'s storage is full' :
                                            'the save could not be written (' + name + ')');
    }

    function flush() {
        save.flushing = false;
        if (!save.db || save.queue.length === 0) return;
        const ops = save.queue.splice(0);
        let tx;
        try {
            tx = save.db.transaction(STORE, 'readwrite');
        } catch (e) {
            writeFailed(e.name);
            return;
        }
        const store = tx.objectStore(STORE);
        try {
            for (const op of ops) {
                if (op.clear)
                    store.clear();
                else if (op.remove)
                    store.delete(op.key);
                else
                    store.put({kind: op.kind, value: op.value}, op.key);
            }
        } catch (e) {
            try {
                tx.abort();
            } catch (ignored) {
            }
            writeFailed(e.name);
            return;
        }
        ++save.pending;  // transactions handed over and not yet on disk
        tx.oncomplete = () => {
            --save.pending;
        };
        tx.onabort = () => {
            --save.pending;
            writeFailed(tx.error ? tx.error.name : 'AbortError');
        };
    }

    // The changes of one frame go in one transaction, handed over as soon as
    // the frame's code returns.
    function enqueue(op) {
        if (!save.db) return;
        save.queue.push(op);
        if (!save.flushing) {
            save.flushing = true;
            Promise.resolve().then(flush);
        }
    }
    save.put = (key, kind, value) => enqueue({key, kind, value});
    save.remove = (key) => enqueue({key, remove: true});
    save.clear = () => enqueue({clear: true});

    function readAll(db, done) {
        let tx;
        try {
            tx = db.transaction(STORE, 'readonly');
        } catch (e) {
            done('the save could not be read (' + e.name + ')');
            return;
        }
        const found = [];
        const cursor = tx.objectStore(STORE).openCursor();
        cursor.onsuccess = () => {
            const c = cursor.result;
            if (!c) return;
            const v = c.value || {};
            found.push({key: c.key, kind: v.kind, value: v.value});
            c.continue();
        };
        tx.oncomplete = () => {
            save.entries = found;
            done('');
        };
        tx.onabort = () =>
            done('the save could not be read (' + (tx.error ? tx.error.name : 'AbortError') + ')');
    }

    function open(done) {
        if (typeof indexedDB === 'undefined' || !indexedDB) {
            done('this browser has no IndexedDB');
            return;
        }
        let request;
        try {
            request = indexedDB.open(DB, 1);
        } catch (e) {
            done('the browser refused its storage (' + e.name + ')');
            return;
        }
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onerror = () => done(
            'the browser refused its storage (' + (request.error ? request.error.name : 'error') +
            ')');
        request.onblocked = () => done('the save is being upgraded in another tab');
        request.onsuccess = () => {
            const db = request.result;
            db.onversionchange = () => {
                db.close();
                fail('another tab changed the save');
            };
            readAll(db, (error) => {
                if (!error && !save.error) save.db = db;
                done(error);
            });
        };
    }

    // One tab saves at a time; a second one plays in memory, as a second game does on desktop.
    function holdSaveLock(then) {
        if (!navigator.locks || !navigator.locks.request) {
            then(true);
            return;
        }
        navigator.locks
            .request(
                'thumbtown-save', {ifAvailable: true},
                (lock) => {
                    then(!!lock);
                    return lock ? new Promise(() => {}) :
                                  undefined;  // held until the page goes away
                })
            .catch(() => then(true));
    }

    Module.preRun = Module.preRun || [];
    Module.preRun.push(() => {
        addRunDependency('thumbtown-save');
        let finished = false;
        const finish = (error) => {
            if (finished) return;
            finished = true;
            if (error) fail(error);
            removeRunDependency('thumbtown-save');
        };
        setTimeout(() => finish('the browser did not open its storage in time'), OPEN_TIMEOUT_MS);
        holdSaveLock((held) => {
            if (!held) {
                finish('the game is open in another tab, which keeps the save');
                return;
            }
            open(finish);
        });
    });
    return save;
})();
