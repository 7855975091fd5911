#include "platform/store/sqlite_checkpointer.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/store/sqlite_save_file.h"

namespace tt {
namespace {
using Clock = std::chrono::steady_clock;
// A second of writes (money streaming in) goes into the file in one
// checkpoint; a burst past this many frames (about 1 MB) goes at the next pause.
constexpr auto kDelay = std::chrono::seconds(1);
constexpr int kUrgentFrames = 256;
// The game saves in bursts during its Update and then not until the next
// frame. The syncs below can hold up a write for a few ms, so they wait for
// such a pause, but not for ever.
constexpr auto kPause = std::chrono::milliseconds(1);
constexpr auto kLongestWaitForPause = std::chrono::milliseconds(250);
// Any write starts the journal over once all of it is in the file. Rewriting
// the format version is such a write; doing it here puts the fsync of the new
// journal header on this thread instead of into the game's next save.
// Saves that never pause for long enough (the game pauses between frames)
// keep the journal from starting over; past this many frames (about 8 MB) the
// checkpoint holds them up for a few ms instead of letting it grow.
constexpr int kForcedRestartFrames = 2048;
const std::string kRestartJournal =
    "PRAGMA user_version=" + std::to_string(sqlite_save::kFormatVersion);
}  // namespace

SqliteCheckpointer::SqliteCheckpointer(sqlite3* db) : db_(db) {
    sqlite3_wal_hook(db_, &SqliteCheckpointer::OnCommit, this);
    thread_ = std::thread([this] { Run(); });
}

int SqliteCheckpointer::OnCommit(void* self, sqlite3*, const char*, int frames) {
    static_cast<SqliteCheckpointer*>(self)->journalFrames_ = frames;
    return SQLITE_OK;
}

int SqliteCheckpointer::CheckpointAndRestart() {
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Starts the journal over when the game wrote nothing since the
    // checkpoint began; otherwise it only adds a frame.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kRestartJournal.c_str(), nullptr, nullptr, nullptr);
    return rc;
}

SqliteCheckpointer::~SqliteCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close_v2(db_);
}

void SqliteCheckpointer::Committed(int journalFrames) {
    // The common case, a commit while a checkpoint is already due, costs two
    // relaxed atomics and takes no lock.
    commits_.store(commits_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const bool urgent = journalFrames >= kUrgentFrames;
    if (dirtyHint_.load(std::memory_order_relaxed) && !urgent) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dirty_ = true;
        dirtyHint_.store(true, std::memory_order_relaxed);
        if (urgent) {
            if (urgent_) return;
            urgent_ = true;
        }
    }
    wake_.notify_one();
}

bool SqliteCheckpointer::TakeError(std::string* reason) {
    if (!failed_.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    failed_.store(false, std::memory_order_relaxed);
    *reason = error_;
    return true;
}

void SqliteCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || dirty_; });
        if (stop_) return;
        wake_.wait_for(lock, kDelay, [&] { return stop_ || urgent_; });
        if (stop_) return;  // the store checkpoints itself at close
        const auto giveUp = Clock::now() + kLongestWaitForPause;
        for (uint64_t seen = commits_.load(std::memory_order_relaxed); Clock::now() < giveUp;) {
            wake_.wait_for(lock, kPause, [&] { return stop_; });
            if (stop_) return;
            const uint64_t now = commits_.load(std::memory_order_relaxed);
            if (now == seen) break;
            seen = now;
        }
        dirty_ = false;
        urgent_ = false;
        dirtyHint_.store(false, std::memory_order_relaxed);
        lock.unlock();
        int rc;
        int err;
        {
            std::lock_guard<std::mutex> running(running_);
            rc = CheckpointAndRestart();
            if (rc == SQLITE_OK && journalFrames_ >= kForcedRestartFrames) {
                std::lock_guard<std::mutex> held(writes_);
                rc = CheckpointAndRestart();
            }
            err = errno;
        }
        lock.lock();
        // A failed checkpoint loses nothing (the journal still holds every
        // write); the store reports it once on the game's thread.
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
            error_ = sqlite3_errmsg(db_);
            if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL)
                error_ += std::string(": ") + std::strerror(err);
            failed_.store(true, std::memory_order_relaxed);
        }
    }
}

}  // namespace tt
