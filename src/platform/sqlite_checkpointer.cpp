#include "platform/sqlite_checkpointer.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tt {
namespace {
// A second of writes (money streaming in) goes into the file in one
// checkpoint; a burst past this many frames (about 1 MB) goes at once.
constexpr auto kDelay = std::chrono::seconds(1);
constexpr int kUrgentFrames = 256;
}  // namespace

SqliteCheckpointer::SqliteCheckpointer(sqlite3* db) : db_(db), thread_([this] { Run(); }) {}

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
    // The common case, a commit while a checkpoint is already due, costs one
    // atomic load and takes no lock.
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
        dirty_ = false;
        urgent_ = false;
        dirtyHint_.store(false, std::memory_order_relaxed);
        lock.unlock();
        int rc;
        int err;
        {
            std::lock_guard<std::mutex> running(running_);
            rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                           nullptr);
            err = errno;
        }
        lock.lock();
        // A failed checkpoint loses nothing (the journal still holds every
        // write); the store reports it once on the game's thread.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            error_ = sqlite3_errmsg(db_);
            if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL)
                error_ += std::string(": ") + std::strerror(err);
            failed_.store(true, std::memory_order_relaxed);
        }
    }
}

}  // namespace tt
