#include "platform/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/data_dir.h"
#include "platform/base/log.h"
#include "platform/store/mapped_store.h"
#include "platform/store/sqlite_checkpointer.h"
#include "platform/store/sqlite_save_file.h"

namespace tt {
namespace {

using namespace sqlite_save;

// Failed writes are tried again at most this often while the game saves.
constexpr auto kRetryInterval = std::chrono::seconds(2);

bool SameValue(const StoreEntry& a, StoreKind kind, int32_t i, float f, std::string_view s) {
    if (a.kind != kind) return false;
    switch (kind) {
        case StoreKind::Int:
            return a.intValue == i;
        // Bitwise, so that NaN equals itself and -0 differs from 0.
        case StoreKind::Float:
            return std::memcmp(&a.floatValue, &f, sizeof f) == 0;
        case StoreKind::String:
            return a.stringValue == s;
    }
    return false;
}

class SqliteStore final : public MappedStore {
public:
    // Owns `db` (the game's connection), `checkpointer` and `lockFd`.
    SqliteStore(std::string path, sqlite3* db, std::unique_ptr<SqliteCheckpointer> checkpointer,
                int lockFd, EntryMap entries)
        : MappedStore(std::move(entries)),
          path_(std::move(path)),
          db_(db),
          checkpointer_(std::move(checkpointer)),
          lockFd_(lockFd) {
        upsert_ =
            Statement(db_,
                      "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value");
        delete_ = Statement(db_, "DELETE FROM entries WHERE key=?1");
        deleteAll_ = Statement(db_, "DELETE FROM entries");
        sqlite3_wal_hook(db_, &SqliteStore::OnCommit, this);
    }

    ~SqliteStore() override {
        checkpointer_.reset();
        Checkpoint();
        if (!unsaved_.empty() || unsavedDeleteAll_) {
            log::Error("[SAVE] - " + std::to_string(unsaved_.size() + unsavedDeleteAll_) +
                       " changes could not be written to save file " + path_ +
                       " and are lost when the game ends.");
        }
        upsert_ = {};
        delete_ = {};
        deleteAll_ = {};
        sqlite3_close_v2(db_);
        // Only now: closing any descriptor of the file drops SQLite's locks on it.
        close(lockFd_);
    }

    bool prepared() const {
        return upsert_.prepareResult() == SQLITE_OK && delete_.prepareResult() == SQLITE_OK &&
               deleteAll_.prepareResult() == SQLITE_OK;
    }

    void SetInt(std::string_view key, int32_t v) override { Set(key, StoreKind::Int, v, 0, {}); }
    void SetFloat(std::string_view key, float v) override { Set(key, StoreKind::Float, 0, v, {}); }
    void SetString(std::string_view key, std::string_view v) override {
        Set(key, StoreKind::String, 0, 0, v);
    }
    void DeleteKey(std::string_view key) override {
        auto it = entries_.find(key);
        if (it == entries_.end()) return;
        entries_.erase(it);
        sqlite3_stmt* s = delete_.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        AfterWrite(key, Finish(s));
    }

    void DeleteAll() override {
        entries_.clear();
        unsaved_.clear();
        unsavedDeleteAll_ = false;
        if (Finish(deleteAll_.get())) {
            AfterWrite({}, true);
        } else {
            unsavedDeleteAll_ = true;
            ReportFailure("deleting every key");
        }
    }

    const char* backendName() const override { return "sqlite"; }

    // One transaction for the group's writes, with the checkpointer kept off
    // the file meanwhile. A group that cannot begin writes as usual, each
    // value on its own.
    void BeginGroup() override {
        if (groupDepth_++ > 0) return;
        if (checkpointer_) groupHold_ = std::unique_lock<std::mutex>(checkpointer_->writeLock());
        groupOpen_ = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!groupOpen_) groupHold_ = {};
        groupKeys_.clear();
        groupFailed_ = false;
    }
    void EndGroup() override {
        if (groupDepth_ == 0 || --groupDepth_ > 0) return;
        if (!groupOpen_) return;
        groupOpen_ = false;
        // One failed write undoes the others: a part of the group is worse than none.
        const bool ok =
            !groupFailed_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            if (!groupFailed_) lastReason_ = Reason(db_, sqlite3_errcode(db_), errno);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        groupHold_ = {};
        if (ok) return;
        // Kept in memory and written again together by the next retry.
        for (const std::string& key : groupKeys_) unsaved_.emplace(key);
        groupKeys_.clear();
        ReportFailure("writing a group of values");
    }

    bool IsWritten(std::string_view key) const override {
        return !unsavedDeleteAll_ && unsaved_.find(key) == unsaved_.end();
    }
    std::string NotSavingReason() const override {
        if (unsaved_.empty() && !unsavedDeleteAll_) return {};
        return "the save file stopped taking writes (" + lastReason_ + ")";
    }

    // Saves need no call to this: the checkpointer thread moves the journal
    // into the file within a second. This does it now, on the caller's thread.
    void Checkpoint() override {
        RetryUnsaved();
        std::unique_lock<std::mutex> running;
        if (checkpointer_) running = std::unique_lock<std::mutex>(checkpointer_->runLock());
        const int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            lastReason_ = Reason(db_, rc, errno);
            ReportFailure("moving its journal into the file");
        }
    }

private:
    static int OnCommit(void* self, sqlite3*, const char*, int frames) {
        auto* store = static_cast<SqliteStore*>(self);
        if (store->checkpointer_) store->checkpointer_->Committed(frames);
        return SQLITE_OK;
    }

    void Set(std::string_view key, StoreKind kind, int32_t i, float f, std::string_view s) {
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            // The file already holds this value: nothing to write.
            if (SameValue(it->second, kind, i, f, s) && (unsaved_.empty() || !unsaved_.count(key)))
                return;
        } else {
            it = entries_.find(Insert(key, kind).key);
        }
        StoreEntry& e = it->second;
        e.kind = kind;
        e.intValue = i;
        e.floatValue = f;
        if (kind == StoreKind::String)
            e.stringValue.assign(s);
        else
            e.stringValue.clear();
        AfterWrite(key, WriteEntry(e));
    }

    bool WriteEntry(const StoreEntry& e) {
        sqlite3_stmt* s = upsert_.get();
        sqlite3_bind_text(s, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, StoreKindName(e.kind), -1, SQLITE_STATIC);
        switch (e.kind) {
            case StoreKind::Int:
                sqlite3_bind_int(s, 3, e.intValue);
                break;
            case StoreKind::Float:
                sqlite3_bind_double(s, 3, e.floatValue);
                break;
            case StoreKind::String:
                sqlite3_bind_text(s, 3, e.stringValue.data(),
                                  static_cast<int>(e.stringValue.size()), SQLITE_STATIC);
                break;
        }
        return Finish(s);
    }

    // Runs a bound statement. A failure's reason is taken before the reset,
    // while errno still holds the system's.
    bool Finish(sqlite3_stmt* s) {
        std::unique_lock<std::mutex> held = HoldWrites();
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) lastReason_ = Reason(db_, rc, errno);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }

    // See SqliteCheckpointer::writeLock(); one hold covers a retry's batch.
    std::unique_lock<std::mutex> HoldWrites() {
        if (!checkpointer_ || inBatch_ || groupOpen_) return {};
        return std::unique_lock<std::mutex>(checkpointer_->writeLock());
    }

    // Bookkeeping after each write of `key` (empty for DeleteAll).
    void AfterWrite(std::string_view key, bool ok) {
        if (groupOpen_) {
            groupKeys_.emplace_back(key);
            groupFailed_ = groupFailed_ || !ok;
        }
        if (!ok) {
            unsaved_.emplace(key);
            ReportFailure("writing \"" + std::string(key) + "\"");
        } else if (!unsaved_.empty()) {
            if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
        }
        if (checkpointer_) {
            std::string reason;
            if (checkpointer_->TakeError(&reason)) {
                lastReason_ = reason;
                ReportFailure("moving its journal into the file");
            }
        }
        if (failures_ == 0 || groupOpen_) return;
        if (!unsaved_.empty() || unsavedDeleteAll_) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastRetry_ >= kRetryInterval) {
                lastRetry_ = now;
                RetryUnsaved();
            }
        }
        NoteRecovery();
    }

    // The first failure gets a line; later ones are counted, with a line at
    // 10, 100, 1000... so a full disk does not flood the log.
    void ReportFailure(const std::string& what) {
        ++failures_;
        if (failures_ == 1) {
            lastRetry_ = std::chrono::steady_clock::now();
            log::Error("[SAVE] - Save file " + path_ + " failed " + what + " (" + lastReason_ +
                       "); the game keeps its values in memory and writes them again when the "
                       "file takes writes.");
        } else if (failures_ == nextCountReport_) {
            nextCountReport_ *= 10;
            log::Error("[SAVE] - " + std::to_string(failures_) + " writes to save file " + path_ +
                       " have failed so far; the values are kept in memory.");
        }
    }

    void NoteRecovery() {
        if (failures_ == 0 || !unsaved_.empty() || unsavedDeleteAll_) return;
        log::Info("[SAVE] - Save file " + path_ + " takes writes again after " +
                  std::to_string(failures_) + " failed; every value is saved.");
        failures_ = 0;
        nextCountReport_ = 10;
    }

    // Writes what failed before, in one transaction, so the file catches up
    // with the game once the disk has room again.
    void RetryUnsaved() {
        if ((unsaved_.empty() && !unsavedDeleteAll_) || groupOpen_) return;
        std::unique_lock<std::mutex> held = HoldWrites();
        inBatch_ = true;
        struct EndBatch {
            bool& flag;
            ~EndBatch() { flag = false; }
        } endBatch{inBatch_};
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
        bool ok = true;
        if (unsavedDeleteAll_) {
            ok = Finish(deleteAll_.get());
            for (auto it = entries_.begin(); ok && it != entries_.end(); ++it)
                ok = WriteEntry(it->second);
        } else {
            for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
                auto e = entries_.find(*it);
                if (e != entries_.end()) {
                    ok = WriteEntry(e->second);
                } else {
                    sqlite3_stmt* s = delete_.get();
                    sqlite3_bind_text(s, 1, it->data(), static_cast<int>(it->size()),
                                      SQLITE_STATIC);
                    ok = Finish(s);
                }
            }
        }
        if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        unsaved_.clear();
        unsavedDeleteAll_ = false;
        NoteRecovery();
    }

    std::string path_;
    sqlite3* db_;
    std::unique_ptr<SqliteCheckpointer> checkpointer_;
    int lockFd_;
    // entries_ is what the game sees: every value written this session, whether
    // or not it reached the file. Outside a write failure it equals the file.
    std::set<std::string, std::less<>> unsaved_;  // keys whose last write failed
    bool unsavedDeleteAll_ = false;               // the last DeleteAll failed
    bool inBatch_ = false;                        // RetryUnsaved holds the write lock
    int groupDepth_ = 0;                          // open BeginGroup calls
    bool groupOpen_ = false;                      // the outermost group's transaction is open
    std::unique_lock<std::mutex> groupHold_;      // the write lock, held by an open group
    std::vector<std::string> groupKeys_;          // keys written in the open group
    bool groupFailed_ = false;                    // a write of the open group failed
    Statement upsert_, delete_, deleteAll_;
    std::string lastReason_;  // why the last failed write failed
    size_t failures_ = 0;
    size_t nextCountReport_ = 10;
    std::chrono::steady_clock::time_point lastRetry_{};
};

// What the player is told when a save file cannot be used.
std::string PlayerReason(const Finding& f) {
    switch (f.problem) {
        case Problem::None:
            return {};
        case Problem::Damaged:
            return "the save file is damaged";
        case Problem::Foreign:
            return "the save file belongs to another program";
        case Problem::Newer:
            return "the save file is from a newer version of the game";
        case Problem::InUse:
            return "the save is in use by another running game";
        case Problem::Unreadable:
            return "the save file cannot be read";
        case Problem::NotWritable:
            return "the save file cannot be written";
        case Problem::NotCreatable:
            return "the save file cannot be created";
    }
    return {};
}

// "save.sqlite.damaged-20260314-093012", with "-2", "-3"... when taken.
std::string AsideName(const std::string& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The store of a game whose save file could not be used: play goes on in
// memory and NotSavingReason() says why. For a damaged or foreign file,
// StartNewSave() replaces it, and from then on this store writes a new save.
class UnsavedStore final : public KeyValueStore {
public:
    UnsavedStore(std::string path, std::string file, Finding finding,
                 std::unique_ptr<KeyValueStore> memory)
        : path_(std::move(path)),
          file_(std::move(file)),
          reason_(PlayerReason(finding)),
          inner_(std::move(memory)) {
        struct stat st {};
        const bool replaceable =
            finding.problem == Problem::Damaged || finding.problem == Problem::Foreign;
        // Remember which file was refused, so that a file another game has
        // put there since is never the one set aside.
        if (replaceable && lstat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            canStartNew_ = true;
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    }

    void SetInt(std::string_view key, int32_t value) override { inner_->SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override { inner_->SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        inner_->SetString(key, value);
    }
    int32_t GetInt(std::string_view key, int32_t fallback) const override {
        return inner_->GetInt(key, fallback);
    }
    float GetFloat(std::string_view key, float fallback) const override {
        return inner_->GetFloat(key, fallback);
    }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        return inner_->GetString(key, fallback);
    }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    std::optional<StoreKind> KindOf(std::string_view key) const override {
        return inner_->KindOf(key);
    }
    void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
    void DeleteAll() override { inner_->DeleteAll(); }
    std::vector<StoreEntry> Entries() const override { return inner_->Entries(); }
    const char* backendName() const override { return inner_->backendName(); }
    void Checkpoint() override { inner_->Checkpoint(); }
    bool IsWritten(std::string_view key) const override { return inner_->IsWritten(key); }
    std::string NotSavingReason() const override {
        return replaced_ ? inner_->NotSavingReason() : reason_;
    }
    bool CanStartNewSave() const override { return canStartNew_ && !replaced_; }

    std::string StartNewSave() override {
        if (!CanStartNewSave())
            return replaced_ ? "a new save has already been started"
                             : "only a damaged save file, or another program's, is replaced (" +
                                   reason_ + ")";
        // Hold the file while it moves, so that two games asked at once do
        // not both move files: the second would move the first one's new save.
        const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return Errno("the save file cannot be opened");
        struct FdGuard {
            int fd;
            ~FdGuard() { close(fd); }
        } guard{fd};
        struct stat st {};
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            return "the save file is in use by another running game";
        if (fstat(fd, &st) != 0 || st.st_dev != device_ || st.st_ino != inode_)
            return "the save file has changed since the game started; start the game again";

        const std::string aside = AsideName(file_);
        if (rename(file_.c_str(), aside.c_str()) != 0)
            return Errno("the save file cannot be set aside");
        // Its journal belongs to it: it may hold the latest entries.
        const std::string wal = file_ + "-wal";
        if (Exists(wal) && rename(wal.c_str(), (aside + "-wal").c_str()) != 0) unlink(wal.c_str());
        unlink((file_ + "-shm").c_str());
        auto putBack = [&] {
            if (!Exists(file_)) rename(aside.c_str(), file_.c_str());
            if (Exists(aside + "-wal") && !Exists(wal))
                rename((aside + "-wal").c_str(), wal.c_str());
        };

        // Read through its journal first, then the file alone, which opens
        // when the journal is what is damaged.
        EntryMap recovered;
        const bool hadJournal = Exists(aside + "-wal");
        Recover(aside, recovered);
        Recover(ImmutableUri(aside), recovered);
        unlink((aside + "-shm").c_str());
        if (!hadJournal && FileSize(aside + "-wal") == 0) unlink((aside + "-wal").c_str());

        StoreOpenResult opened = OpenSqliteStore(path_);
        if (!opened.error.empty()) {
            putBack();
            return "a new save cannot be made: " + opened.error;
        }
        KeyValueStore& fresh = *opened.store;
        size_t kept = 0;
        for (const auto& [key, e] : recovered) Put(fresh, e);
        // What the game set since it started, where the old file had nothing.
        for (const StoreEntry& e : inner_->Entries()) {
            if (recovered.count(e.key)) continue;
            Put(fresh, e);
            ++kept;
        }
        std::string unsaved = fresh.NotSavingReason();
        if (!unsaved.empty()) {
            opened.store.reset();
            unlink(file_.c_str());
            unlink(wal.c_str());
            unlink((file_ + "-shm").c_str());
            putBack();
            return "a new save cannot be written: " + unsaved;
        }
        fresh.Checkpoint();
        inner_ = std::move(opened.store);
        replaced_ = true;
        log::Info("[SAVE] - Started a new save at " + path_ + "; the old file is kept as " + aside +
                  "; " + std::to_string(recovered.size()) + " entries recovered from it and " +
                  std::to_string(kept) + " from this session.");
        return {};
    }

private:
    static void Put(KeyValueStore& store, const StoreEntry& e) {
        switch (e.kind) {
            case StoreKind::Int:
                store.SetInt(e.key, e.intValue);
                break;
            case StoreKind::Float:
                store.SetFloat(e.key, e.floatValue);
                break;
            case StoreKind::String:
                store.SetString(e.key, e.stringValue);
                break;
        }
    }

    std::string path_, file_;
    std::string reason_;
    std::unique_ptr<KeyValueStore> inner_;
    bool canStartNew_ = false;
    bool replaced_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

StoreOpenResult Fallback(const std::string& path, const std::string& file, const Finding& f,
                         const EntryMap* keep = nullptr) {
    std::unique_ptr<KeyValueStore> memory = MakeMemoryStore();
    if (keep) {
        for (const auto& [k, e] : *keep) {
            switch (e.kind) {
                case StoreKind::Int:
                    memory->SetInt(k, e.intValue);
                    break;
                case StoreKind::Float:
                    memory->SetFloat(k, e.floatValue);
                    break;
                case StoreKind::String:
                    memory->SetString(k, e.stringValue);
                    break;
            }
        }
    }
    return {std::make_unique<UnsavedStore>(path, file, f, std::move(memory)), Message(path, f)};
}

// Opens a read-write connection in our journal mode; the SQLite result.
int OpenWriter(const std::string& file, Connection& conn, SaveSync sync) {
    int rc = sqlite3_open_v2(file.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return rc;
    if (sqlite3_db_readonly(conn.db, "main") == 1) return SQLITE_READONLY;
    sqlite3_busy_timeout(conn.db, 200);
    std::string mode;
    if ((rc = QueryText(conn.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return rc;
    if (mode != "wal") return SQLITE_CANTOPEN;
    // A commit is an append to the journal, durable once write() returned;
    // only checkpoints sync, and only the checkpointer runs them.
    sqlite3_exec(conn.db,
                 sync == SaveSync::EveryCommit
                     ? "PRAGMA synchronous=FULL; PRAGMA journal_size_limit=4194304"
                     : "PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=4194304",
                 nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(conn.db, 0);
    return SQLITE_OK;
}

// SQLite's words for a read-only file or folder are vague; say which it is.
std::string WhyNotWritable(const std::string& file, const std::string& sqliteReason) {
    if (access(file.c_str(), W_OK) != 0)
        return std::string("the file is read-only: ") + std::strerror(errno);
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK) != 0)
        return std::string("its folder is read-only: ") + std::strerror(errno);
    return sqliteReason;
}

}  // namespace

StoreOpenResult OpenSqliteStore(const std::string& path, SaveSync sync) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (path.empty())
        return {MakeMemoryStore(),
                "[LOAD] - No save file path given; playing without saving this session."};
    // SQLite reads a leading ':' or "file:" as its own syntax, not as a name.
    const std::string file =
        path.front() == ':' || path.rfind("file:", 0) == 0 ? "./" + path : path;

    // A game creating the same save at this moment may replace what we look
    // at; then we look again at the file it made.
    constexpr int kTries = 20;
    struct stat st {};
    int lockFd = -1;
    for (int attempt = 0; lockFd < 0; ++attempt) {
        if (attempt == kTries) return Fallback(path, file, {Problem::InUse, {}});
        if (stat(file.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return Fallback(path, file, {Problem::Unreadable, std::strerror(errno)});
            if (Finding f = CreateSave(file, false); f.problem != Problem::None)
                return Fallback(path, file, f);
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return Fallback(path, file, {Problem::Foreign, "it is a directory, not a file"});
        if (!S_ISREG(st.st_mode))
            return Fallback(path, file, {Problem::Foreign, "it is not a regular file"});
        if (st.st_size == 0) {
            if (Finding f = CreateSave(file, true); f.problem != Problem::None)
                return Fallback(path, file, f);
            usleep(1000);  // another game may hold the placeholder while it replaces it
            continue;
        }
        if (Finding f = CheckHeader(file, st.st_size); f.problem != Problem::None)
            return Fallback(path, file, f);

        // One game at a time on a save: a second would keep its own picture of it.
        lockFd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (lockFd < 0) {
            if (errno == ENOENT) continue;
            return Fallback(path, file, {Problem::Unreadable, std::strerror(errno)});
        }
        if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            close(lockFd);
            return Fallback(path, file, {Problem::InUse, {}});
        }
        // Locked, but is it still the file under that name?
        struct stat locked {
        }, named{};
        if (fstat(lockFd, &locked) != 0 || stat(file.c_str(), &named) != 0 ||
            locked.st_ino != named.st_ino || locked.st_dev != named.st_dev ||
            named.st_size != st.st_size) {
            close(lockFd);
            lockFd = -1;
        }
    }
    struct LockGuard {
        int fd;
        ~LockGuard() {
            if (fd >= 0) close(fd);
        }
    } lock{lockFd};

    // First a read-only look, so that nothing in the file changes before it is
    // known to be whole.
    EntryMap entries;
    const std::string wal = file + "-wal", shm = file + "-shm";
    const bool walBefore = Exists(wal), shmBefore = Exists(shm);
    Finding looked = Look(file, entries);
    // A folder we may not write to: without a journal the file alone is the
    // whole save, and can be read as a file that nothing changes.
    if (looked.problem == Problem::Unreadable && !walBefore && !Exists(wal))
        looked = Look(ImmutableUri(file), entries);
    auto giveUp = [&](const Finding& f, const EntryMap* keep = nullptr) {
        // Leave the folder as it was: remove what the look created.
        if (!walBefore && FileSize(wal) == 0) unlink(wal.c_str());
        if (!shmBefore) unlink(shm.c_str());
        return Fallback(path, file, f, keep);
    };
    if (looked.problem != Problem::None) return giveUp(looked);

    // The game's connection, and the checkpointer's.
    Connection writer, background;
    sqlite3* failing = nullptr;
    int rc = OpenWriter(file, writer, sync);
    failing = writer.db;
    if (rc == SQLITE_OK) {
        rc = OpenWriter(file, background, sync);
        failing = background.db;
    }
    // One real write before play: a folder or file that cannot be written
    // shows here, and the journal's header (synced once) is written now rather
    // than in the first save. The file is known to be ours by now.
    if (rc == SQLITE_OK) {
        const std::string touch = "PRAGMA user_version=" + std::to_string(kFormatVersion);
        rc = sqlite3_exec(writer.db, touch.c_str(), nullptr, nullptr, nullptr);
        failing = writer.db;
    }
    if (rc != SQLITE_OK) {
        const Finding f{(rc & 0xff) == SQLITE_BUSY ? Problem::InUse : Problem::NotWritable,
                        WhyNotWritable(file, Reason(failing, rc, errno))};
        writer.reset();
        background.reset();
        return giveUp(f, &entries);
    }
    // Read again through the connection the game plays with.
    if (Finding f = ReadSave(writer.db, entries); f.problem != Problem::None) {
        writer.reset();
        background.reset();
        return giveUp(f);
    }

    // While the checkpointer writes (a few ms, now and then) a save waits in
    // short steps rather than SQLite's default of whole milliseconds.
    sqlite3_busy_handler(
        writer.db,
        [](void*, int tries) {
            if (tries >= 20000) return 0;  // a second or more: give up, the save is kept in memory
            usleep(50);
            return 1;
        },
        nullptr);
    auto checkpointer = std::make_unique<SqliteCheckpointer>(background.release());
    auto store = std::make_unique<SqliteStore>(path, writer.release(), std::move(checkpointer),
                                               lock.fd, std::move(entries));
    lock.fd = -1;
    if (!store->prepared()) {
        store.reset();
        return Fallback(path, file, {Problem::Damaged, "its save table cannot be written"});
    }
    return {std::move(store), {}};
}

std::string DefaultSavePath() {
    return DataFilePath("save.sqlite");
}

}  // namespace tt
