// Internal to the SQLite store: moves the journal into the save file, and
// starts the journal over, on a thread of its own, so that the fsyncs these
// cost do not land inside a save on the game's thread. Not for game code.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace tt {

class SqliteCheckpointer {
public:
    // Takes ownership of `db`, a second connection to the save used only here.
    explicit SqliteCheckpointer(sqlite3* db);
    ~SqliteCheckpointer();  // stops the thread and closes its connection
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // From the game's thread after each commit, with the frames now in the
    // journal: a checkpoint follows within about a second, in a pause in
    // saving, and at once when the journal has grown.
    void Committed(int journalFrames);
    bool TakeError(std::string* reason);        // a checkpoint failed since the last call
    std::mutex& runLock() { return running_; }  // held while a checkpoint runs
    // The game's thread holds this around each write. The checkpointer takes
    // it only when saves never paused long enough for the journal to start
    // over, and then for a few ms.
    std::mutex& writeLock() { return writes_; }

private:
    void Run();
    int CheckpointAndRestart();  // the SQLite result
    static int OnCommit(void* self, sqlite3*, const char*, int frames);

    sqlite3* db_;
    std::mutex mutex_;  // guards the flags below and error_
    std::condition_variable wake_;
    bool stop_ = false;
    bool dirty_ = false;  // something was committed since the last checkpoint
    bool urgent_ = false;
    std::atomic<bool> dirtyHint_{false};  // lock-free copy of dirty_ for the commit path
    std::atomic<uint64_t> commits_{0};    // counts commits, to see a pause in saving
    std::atomic<bool> failed_{false};
    std::string error_;
    std::mutex running_;
    std::mutex writes_;
    int journalFrames_ = 0;  // in the journal after this thread's last commit
    std::thread thread_;     // last: starts once everything above exists
};

}  // namespace tt
