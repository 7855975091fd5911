#include "platform/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/data_dir.h"
#include "platform/log.h"

namespace tt {
namespace {

// Marks the file as ours in the SQLite header, so another program's database
// is recognised before anything is written to it.
constexpr int32_t kApplicationId = 0x54545356;  // "TTSV"
constexpr int kFormatVersion = 1;
// Safety net for an app that never calls Checkpoint(): past this many journal
// frames (about 8 MB) a save checkpoints by itself, one hitch instead of a journal
// that grows without end.
constexpr int kForcedCheckpointFrames = 2000;
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=1048576";

using EntryMap = std::map<std::string, StoreEntry, std::less<>>;

const char* KindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Int:
            return "int";
        case StoreKind::Float:
            return "float";
        case StoreKind::String:
            return "string";
    }
    return "int";
}

std::optional<StoreKind> KindFromName(std::string_view name) {
    if (name == "int") return StoreKind::Int;
    if (name == "float") return StoreKind::Float;
    if (name == "string") return StoreKind::String;
    return std::nullopt;
}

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

// What SQLite said, with the system's reason when there is one ("disk I/O
// error: File too large").
// `errnoAfter` is errno right after the failed call: SQLite does not keep the
// system error of a failed write (a file size limit's EFBIG) for us.
std::string Reason(sqlite3* db, int rc, int errnoAfter = 0) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys == 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL)) sys = errnoAfter;
    if (sys != 0 && primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT)
        text += std::string(": ") + std::strerror(sys);
    return text;
}

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt_(o.stmt_), rc_(o.rc_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        std::swap(stmt_, o.stmt_);
        rc_ = o.rc_;
        return *this;
    }
    sqlite3_stmt* get() const { return stmt_; }
    int prepareResult() const { return rc_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_MISUSE;
};

// Runs one statement that returns at most one row; `text` gets its first column.
int QueryText(sqlite3* db, const char* sql, std::string* text) {
    Statement st(db, sql);
    if (st.prepareResult() != SQLITE_OK) return st.prepareResult();
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        if (text) *text = t ? reinterpret_cast<const char*>(t) : "";
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int64_t* value) {
    Statement st(db, sql);
    if (st.prepareResult() != SQLITE_OK) return st.prepareResult();
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        *value = sqlite3_column_int64(st.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Problem { None, Damaged, Foreign, Newer, InUse, Unreadable, NotWritable, NotCreatable };

struct Finding {
    Problem problem = Problem::None;
    std::string detail;
};

Finding FromSqlite(sqlite3* db, int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return {Problem::Damaged, Reason(db, rc)};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {Problem::InUse, {}};
        default:
            return {Problem::Unreadable, Reason(db, rc)};
    }
}

std::string Message(const std::string& path, const Finding& f) {
    const std::string head = "[LOAD] - Save file " + path + " ";
    const std::string tail = "; playing without saving this session, the file is left untouched.";
    switch (f.problem) {
        case Problem::None:
            return {};
        case Problem::Damaged:
            return head + "is damaged (" + f.detail + ")" + tail;
        case Problem::Foreign:
            return head + "belongs to another program (" + f.detail + ")" + tail;
        case Problem::Newer:
            return head + "was written by a newer version of the game (" + f.detail + ")" + tail;
        case Problem::InUse:
            return head + "is in use by another running game" + tail;
        case Problem::Unreadable:
            return head + "cannot be read (" + f.detail + ")" + tail;
        case Problem::NotWritable:
            return head + "cannot be written (" + f.detail +
                   "); playing with its saved progress but without saving this session, the file "
                   "is left untouched.";
        case Problem::NotCreatable:
            return head + "cannot be created (" + f.detail +
                   "); playing without saving this session.";
    }
    return {};
}

// Reads every entry of an open database and says whether it is a save of ours.
// Only reads: the file is not changed whatever it holds.
Finding ReadSave(sqlite3* db, EntryMap& entries) {
    entries.clear();
    int64_t appId = 0, version = 0;
    if (int rc = QueryInt(db, "PRAGMA application_id", &appId); rc != SQLITE_OK)
        return FromSqlite(db, rc);
    if (int rc = QueryInt(db, "PRAGMA user_version", &version); rc != SQLITE_OK)
        return FromSqlite(db, rc);
    int64_t ourTable = 0;
    if (int rc =
            QueryInt(db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='entries'",
                     &ourTable);
        rc != SQLITE_OK)
        return FromSqlite(db, rc);
    if (appId != kApplicationId) {
        return {Problem::Foreign, ourTable ? "an SQLite database not marked as a Thumbtown save"
                                           : "an SQLite database without Thumbtown's save table"};
    }
    if (version > kFormatVersion) return {Problem::Newer, "save format " + std::to_string(version)};
    std::string check;
    if (int rc = QueryText(db, "PRAGMA quick_check(1)", &check); rc != SQLITE_OK)
        return FromSqlite(db, rc);
    if (check != "ok") return {Problem::Damaged, check};
    if (!ourTable) return {Problem::Damaged, "its save table is missing"};

    Statement st(db, "SELECT key, kind, value FROM entries");
    if (st.prepareResult() != SQLITE_OK)
        return {Problem::Damaged, "its save table has the wrong columns"};
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = st.get();
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const unsigned char* kindText = sqlite3_column_text(s, 1);
        std::optional<StoreKind> kind =
            KindFromName(kindText ? reinterpret_cast<const char*>(kindText) : "");
        const int type = sqlite3_column_type(s, 2);
        StoreEntry e{key, kind.value_or(StoreKind::Int)};
        bool fits = kind.has_value();
        if (fits && *kind == StoreKind::Int) {
            const int64_t v = sqlite3_column_int64(s, 2);
            fits = type == SQLITE_INTEGER && v >= std::numeric_limits<int32_t>::min() &&
                   v <= std::numeric_limits<int32_t>::max();
            e.intValue = static_cast<int32_t>(v);
        } else if (fits && *kind == StoreKind::Float) {
            // SQLite keeps a NaN as NULL.
            fits = type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL;
            e.floatValue = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                               : static_cast<float>(sqlite3_column_double(s, 2));
        } else if (fits) {
            fits = type == SQLITE_TEXT;
            const unsigned char* t = sqlite3_column_text(s, 2);
            if (t)
                e.stringValue.assign(reinterpret_cast<const char*>(t),
                                     static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        }
        if (!fits) return {Problem::Damaged, "entry \"" + key + "\" holds no valid value"};
        entries.emplace(std::move(key), std::move(e));
    }
    if (rc != SQLITE_DONE) return FromSqlite(db, rc);
    return {};
}

class SqliteStore final : public KeyValueStore {
public:
    SqliteStore(std::string path, sqlite3* db, EntryMap entries)
        : path_(std::move(path)), db_(db), entries_(std::move(entries)) {
        upsert_ =
            Statement(db_,
                      "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value");
        delete_ = Statement(db_, "DELETE FROM entries WHERE key=?1");
        deleteAll_ = Statement(db_, "DELETE FROM entries");
        sqlite3_wal_hook(db_, &SqliteStore::OnCommit, this);
    }

    ~SqliteStore() override {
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
    int32_t GetInt(std::string_view key, int32_t fallback) const override {
        const StoreEntry* e = Find(key, StoreKind::Int);
        return e ? e->intValue : fallback;
    }
    float GetFloat(std::string_view key, float fallback) const override {
        const StoreEntry* e = Find(key, StoreKind::Float);
        return e ? e->floatValue : fallback;
    }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        const StoreEntry* e = Find(key, StoreKind::String);
        return e ? e->stringValue : std::string(fallback);
    }
    bool HasKey(std::string_view key) const override {
        return entries_.find(key) != entries_.end();
    }

    void DeleteKey(std::string_view key) override {
        auto it = entries_.find(key);
        if (it == entries_.end()) return;
        entries_.erase(it);
        if (!WriteDelete(key))
            Failed(key);
        else
            Written(key);
    }

    void DeleteAll() override {
        entries_.clear();
        unsaved_.clear();
        unsavedDeleteAll_ = false;
        sqlite3_stmt* s = deleteAll_.get();
        if (!Finish(s)) {
            unsavedDeleteAll_ = true;
            ReportFailure("deleting every key");
        } else {
            NoteRecovery();
        }
    }

    std::vector<StoreEntry> Entries() const override {
        std::vector<StoreEntry> out;
        out.reserve(entries_.size());
        for (const auto& [k, e] : entries_) out.push_back(e);
        return out;
    }

    const char* backendName() const override { return "sqlite"; }

    void Checkpoint() override {
        RetryUnsaved();
        if (walFrames_ == 0) return;
        const int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // The journal keeps every write safe until the next try, so a failed
        // checkpoint loses nothing; it is still worth a line once.
        if (rc == SQLITE_OK) {
            walFrames_ = 0;
        } else if (rc != SQLITE_BUSY) {
            lastReason_ = Reason(db_, rc, errno);
            ReportFailure("moving the journal into the file");
        }
    }

private:
    static int OnCommit(void* self, sqlite3* db, const char*, int frames) {
        auto* store = static_cast<SqliteStore*>(self);
        store->walFrames_ = frames;
        if (frames >= kForcedCheckpointFrames &&
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) ==
                SQLITE_OK)
            store->walFrames_ = 0;
        return SQLITE_OK;
    }

    void Set(std::string_view key, StoreKind kind, int32_t i, float f, std::string_view s) {
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            // The file already holds this value: nothing to write.
            if (SameValue(it->second, kind, i, f, s) && (unsaved_.empty() || !unsaved_.count(key)))
                return;
        } else {
            it = entries_.emplace(std::string(key), StoreEntry{std::string(key), kind}).first;
        }
        StoreEntry& e = it->second;
        e.kind = kind;
        e.intValue = i;
        e.floatValue = f;
        if (kind == StoreKind::String)
            e.stringValue.assign(s);
        else
            e.stringValue.clear();
        if (!WriteEntry(e))
            Failed(key);
        else
            Written(key);
    }

    bool WriteEntry(const StoreEntry& e) {
        sqlite3_stmt* s = upsert_.get();
        sqlite3_bind_text(s, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, KindName(e.kind), -1, SQLITE_STATIC);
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

    // Runs a bound statement; a failure's reason is taken before the reset
    // clears the system error.
    bool Finish(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) lastReason_ = Reason(db_, rc, errno);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }

    bool WriteDelete(std::string_view key) {
        sqlite3_stmt* s = delete_.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        return Finish(s);
    }

    void Failed(std::string_view key) {
        unsaved_.emplace(key);
        ReportFailure("writing \"" + std::string(key) + "\"");
    }

    void Written(std::string_view key) {
        if (!unsaved_.empty()) {
            if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
        }
        if (failures_ > 0) NoteRecovery();
    }

    // The first failure gets a line; later ones are counted, with a line at
    // 10, 100, 1000... so a full disk does not flood the log.
    void ReportFailure(const std::string& what) {
        ++failures_;
        if (failures_ == 1) {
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
        if (unsaved_.empty() && !unsavedDeleteAll_) return;
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
        bool ok = true;
        if (unsavedDeleteAll_) {
            sqlite3_stmt* s = deleteAll_.get();
            ok = sqlite3_step(s) == SQLITE_DONE;
            sqlite3_reset(s);
            for (auto it = entries_.begin(); ok && it != entries_.end(); ++it)
                ok = WriteEntry(it->second);
        } else {
            for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
                auto e = entries_.find(*it);
                ok = e != entries_.end() ? WriteEntry(e->second) : WriteDelete(*it);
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

    const StoreEntry* Find(std::string_view key, StoreKind kind) const {
        auto it = entries_.find(key);
        return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
    }

    std::string path_;
    sqlite3* db_;
    // What the game sees: every value written this session, whether or not it
    // reached the file. Outside a write failure it equals the file.
    EntryMap entries_;
    std::set<std::string, std::less<>> unsaved_;  // keys whose last write failed
    bool unsavedDeleteAll_ = false;               // the last DeleteAll failed
    Statement upsert_, delete_, deleteAll_;
    int walFrames_ = 0;       // journal frames since the last checkpoint
    std::string lastReason_;  // why the last failed write failed
    size_t failures_ = 0;
    size_t nextCountReport_ = 10;
};

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
    sqlite3* release() {
        sqlite3* d = db;
        db = nullptr;
        return d;
    }
};

StoreOpenResult Fallback(const std::string& path, const Finding& f,
                         const EntryMap* keep = nullptr) {
    StoreOpenResult r{MakeMemoryStore(), Message(path, f)};
    if (keep) {
        for (const auto& [k, e] : *keep) {
            switch (e.kind) {
                case StoreKind::Int:
                    r.store->SetInt(k, e.intValue);
                    break;
                case StoreKind::Float:
                    r.store->SetFloat(k, e.floatValue);
                    break;
                case StoreKind::String:
                    r.store->SetString(k, e.stringValue);
                    break;
            }
        }
    }
    return r;
}

bool LooksLikeText(const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    }
    return n > 0;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Looks at the first bytes ourselves, so that a file which is no save of ours
// is never handed to SQLite at all (SQLite could change it: roll back its
// journal, turn on our journal mode).
Finding CheckHeader(const std::string& path, off_t size) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {Problem::Unreadable, std::strerror(errno)};
    unsigned char header[512];
    ssize_t n = read(fd, header, sizeof header);
    const int err = errno;
    close(fd);
    if (n < 0) return {Problem::Unreadable, std::strerror(err)};
    static const char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    if (n < 16 || std::memcmp(header, kMagic, 16) != 0) {
        if (LooksLikeText(header, static_cast<size_t>(n)))
            return {Problem::Foreign, "it holds text, not a database"};
        return {Problem::Damaged, "file is not a database"};
    }
    if (n < 100 || size < 512)
        return {Problem::Damaged, "file is truncated to " + std::to_string(size) + " bytes"};
    // Saves are made whole before they get their name (see CreateSave), so the
    // mark is in the file's own header from the start.
    if (BigEndian32(header + 68) != static_cast<uint32_t>(kApplicationId))
        return {Problem::Foreign, "an SQLite database that is not a Thumbtown save"};
    return {};
}

// Makes an empty save beside `file` and gives it its name only when it is
// complete, so a crash during creation leaves either no save or a whole one.
// An empty file at `file` (a placeholder, nothing saved in it) is replaced.
Finding CreateSave(const std::string& file, bool replaceEmpty) {
    const std::string temp = file + ".new";
    unlink(temp.c_str());  // left by a run that died while creating
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        return {Problem::NotCreatable,
                err == ENOENT ? "its folder does not exist" : std::strerror(err)};
    }
    close(fd);
    Connection conn;
    int rc = sqlite3_open_v2(temp.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    const std::string sql =
        "PRAGMA journal_mode=DELETE;"
        "BEGIN;"
        "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) "
        "WITHOUT ROWID;"
        "PRAGMA application_id=" +
        std::to_string(kApplicationId) + ";PRAGMA user_version=" + std::to_string(kFormatVersion) +
        ";COMMIT;PRAGMA journal_mode=WAL;";
    if (rc == SQLITE_OK) rc = sqlite3_exec(conn.db, sql.c_str(), nullptr, nullptr, nullptr);
    Finding failed{Problem::NotCreatable, rc == SQLITE_OK ? "" : Reason(conn.db, rc, errno)};
    sqlite3_close_v2(conn.release());
    if (rc != SQLITE_OK) {
        unlink(temp.c_str());
        unlink((temp + "-journal").c_str());
        return failed;
    }
    if (replaceEmpty) {
        if (rename(temp.c_str(), file.c_str()) != 0) failed.detail = std::strerror(errno);
    } else if (link(temp.c_str(), file.c_str()) != 0) {
        // Another game made the save meanwhile: keep theirs. A file system
        // without hard links gets a plain rename.
        if (errno != EEXIST && rename(temp.c_str(), file.c_str()) != 0)
            failed.detail = std::strerror(errno);
    }
    unlink(temp.c_str());
    if (!failed.detail.empty()) return failed;
    return {};
}

bool Exists(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0;
}

off_t FileSize(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

// "file:" URI that opens `file` read-only and tells SQLite it cannot change.
std::string ImmutableUri(const std::string& file) {
    std::string uri = "file:";
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

// Reads a save through a read-only connection; `file` may be an URI.
Finding Look(const std::string& file, EntryMap& entries) {
    Connection look;
    const int rc =
        sqlite3_open_v2(file.c_str(), &look.db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    return rc == SQLITE_OK ? ReadSave(look.db, entries) : FromSqlite(look.db, rc);
}

}  // namespace

StoreOpenResult OpenSqliteStore(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (path.empty())
        return {MakeMemoryStore(),
                "[LOAD] - No save file path given; playing without saving this session."};
    // A leading ':' would make SQLite open its own in-memory database.
    const std::string file = path.front() == ':' ? "./" + path : path;

    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) return Fallback(path, {Problem::Unreadable, std::strerror(errno)});
        if (Finding f = CreateSave(file, false); f.problem != Problem::None)
            return Fallback(path, f);
    } else if (S_ISDIR(st.st_mode)) {
        return Fallback(path, {Problem::Foreign, "it is a directory, not a file"});
    } else if (!S_ISREG(st.st_mode)) {
        return Fallback(path, {Problem::Foreign, "it is not a regular file"});
    } else if (st.st_size == 0) {
        if (Finding f = CreateSave(file, true); f.problem != Problem::None)
            return Fallback(path, f);
    }
    if (stat(file.c_str(), &st) != 0)
        return Fallback(path, {Problem::Unreadable, std::strerror(errno)});
    if (Finding f = CheckHeader(file, st.st_size); f.problem != Problem::None)
        return Fallback(path, f);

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
    // The look's journal and shared-memory files: no one else uses them, since
    // a game holds its save with an exclusive lock and needs no shared memory.
    if (!walBefore && Exists(wal) && FileSize(wal) == 0) unlink(wal.c_str());
    if (!shmBefore) unlink(shm.c_str());
    if (looked.problem != Problem::None) return Fallback(path, looked);

    Connection conn;
    int rc = sqlite3_open_v2(file.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto notWritable = [&](int code) {
        if ((code & 0xff) == SQLITE_BUSY) return Fallback(path, {Problem::InUse, {}});
        return Fallback(path, {Problem::NotWritable, Reason(conn.db, code)}, &entries);
    };
    if (rc != SQLITE_OK) return notWritable(rc);
    if (sqlite3_db_readonly(conn.db, "main") == 1) return notWritable(SQLITE_READONLY);
    // One game at a time: the lock is held until close. Without shared memory
    // a commit is a plain append to the journal.
    std::string mode;
    if ((rc = sqlite3_exec(conn.db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) !=
            SQLITE_OK ||
        (rc = QueryText(conn.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
        return notWritable(rc);
    if (mode != "wal") return notWritable(SQLITE_CANTOPEN);
    sqlite3_exec(conn.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(conn.db, kJournalSizeLimit, nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(conn.db, 0);
    // Takes the write lock and opens the journal: a folder or file that cannot
    // be written, or another game holding the save, shows here, before play.
    if ((rc = sqlite3_exec(conn.db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr)) !=
        SQLITE_OK)
        return notWritable(rc);
    // Read again under the lock: this is what the game plays with.
    if (Finding f = ReadSave(conn.db, entries); f.problem != Problem::None)
        return Fallback(path, f);

    auto store = std::make_unique<SqliteStore>(path, conn.release(), std::move(entries));
    if (!store->prepared()) {
        store.reset();
        return Fallback(path, {Problem::Damaged, "its save table cannot be written"});
    }
    return {std::move(store), {}};
}

std::string DefaultSavePath() {
    return DataFilePath("save.sqlite");
}

}  // namespace tt
