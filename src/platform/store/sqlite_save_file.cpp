#include "platform/store/sqlite_save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tt::sqlite_save {
namespace {

std::optional<StoreKind> KindFromName(std::string_view name) {
    if (name == "int") return StoreKind::Int;
    if (name == "float") return StoreKind::Float;
    if (name == "string") return StoreKind::String;
    return std::nullopt;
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

}  // namespace

std::string Reason(sqlite3* db, int rc, int errnoAfter) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys == 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL)) sys = errnoAfter;
    if (sys != 0 && primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT)
        text += std::string(": ") + std::strerror(sys);
    return text;
}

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

// One row of the save table (key, kind, value); none when the row holds no
// value a save of ours can hold.
std::optional<StoreEntry> EntryOfRow(sqlite3_stmt* s) {
    const unsigned char* keyText = sqlite3_column_text(s, 0);
    if (!keyText) return std::nullopt;
    std::string key(reinterpret_cast<const char*>(keyText),
                    static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    const unsigned char* kindText = sqlite3_column_text(s, 1);
    std::optional<StoreKind> kind =
        KindFromName(kindText ? reinterpret_cast<const char*>(kindText) : "");
    if (!kind) return std::nullopt;
    const int type = sqlite3_column_type(s, 2);
    StoreEntry e{std::move(key), *kind};
    if (*kind == StoreKind::Int) {
        const int64_t v = sqlite3_column_int64(s, 2);
        if (type != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        e.intValue = static_cast<int32_t>(v);
    } else if (*kind == StoreKind::Float) {
        // SQLite keeps a NaN as NULL.
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER && type != SQLITE_NULL)
            return std::nullopt;
        e.floatValue = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                           : static_cast<float>(sqlite3_column_double(s, 2));
    } else {
        if (type != SQLITE_TEXT) return std::nullopt;
        const unsigned char* t = sqlite3_column_text(s, 2);
        if (t)
            e.stringValue.assign(reinterpret_cast<const char*>(t),
                                 static_cast<size_t>(sqlite3_column_bytes(s, 2)));
    }
    return e;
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
    if (check != "ok") {
        // The check reports over several lines; the message is one.
        for (size_t at; (at = check.find('\n')) != std::string::npos;) check.replace(at, 1, " ");
        return {Problem::Damaged, check};
    }
    if (!ourTable) return {Problem::Damaged, "its save table is missing"};

    Statement st(db, "SELECT key, kind, value FROM entries");
    if (st.prepareResult() != SQLITE_OK)
        return {Problem::Damaged, "its save table has the wrong columns"};
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::optional<StoreEntry> e = EntryOfRow(st.get());
        if (!e) {
            const unsigned char* key = sqlite3_column_text(st.get(), 0);
            return {Problem::Damaged,
                    "entry \"" + std::string(key ? reinterpret_cast<const char*>(key) : "") +
                        "\" holds no valid value"};
        }
        std::string key = e->key;
        entries.emplace(std::move(key), std::move(*e));
    }
    if (rc != SQLITE_DONE) return FromSqlite(db, rc);
    return {};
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

namespace {

// A name of this process's own beside the save, so that two games creating
// the same save never write, or remove, each other's half-made file.
std::string TempName(const std::string& file) {
    return file + ".new-" + std::to_string(static_cast<long>(getpid()));
}

// Half-made saves of games that died while creating this one. Only those of
// processes that are gone: another game may be creating the save right now.
void RemoveDeadTemps(const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    const std::string prefix =
        (slash == std::string::npos ? file : file.substr(slash + 1)) + ".new-";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        if (rest.size() > 8 && rest.substr(rest.size() - 8) == "-journal") rest.remove_suffix(8);
        long pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end != rest.data() + rest.size() || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlink((folder + "/" + std::string(name)).c_str());
    }
    closedir(dir);
}

// Gives the finished `temp` the name `file` only if nothing has that name yet.
// False with errno EEXIST when another game was quicker.
bool LinkNew(const std::string& temp, const std::string& file) {
    if (link(temp.c_str(), file.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
#ifdef RENAME_NOREPLACE
    // A file system without hard links.
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
#endif
    return false;
}

// Puts `temp` in place of the empty placeholder at `file`, unless another
// game has meanwhile replaced it or is replacing it (EAGAIN: look again).
bool ReplacePlaceholder(const std::string& temp, const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool done = false;
    int err = EAGAIN;
    struct stat held {
    }, now{};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
        stat(file.c_str(), &now) == 0 && held.st_ino == now.st_ino && held.st_dev == now.st_dev &&
        now.st_size == 0) {
        done = rename(temp.c_str(), file.c_str()) == 0;
        err = errno;
    }
    close(fd);  // after the rename: a game waiting on the placeholder then sees it replaced
    errno = err;
    return done;
}

}  // namespace

// Makes an empty save beside `file` and gives it its name only when it is
// complete, so a crash during creation leaves either no save or a whole one.
// An empty file at `file` (a placeholder, nothing saved in it) is replaced.
// When another game creates the same save at the same moment, one of the two
// files becomes the save and the other is dropped; both games then open it.
Finding CreateSave(const std::string& file, bool replaceEmpty) {
    RemoveDeadTemps(file);
    const std::string temp = TempName(file);
    unlink(temp.c_str());  // ours, from a failed try of this process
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
    const bool placed = replaceEmpty ? ReplacePlaceholder(temp, file) : LinkNew(temp, file);
    // Lost to another game (it made or is making the save): the caller opens theirs.
    if (!placed && errno != EEXIST && errno != EAGAIN && errno != ENOENT)
        failed.detail = std::strerror(errno);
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

Finding Look(const std::string& file, EntryMap& entries) {
    Connection look;
    const int uri = file.rfind("file:", 0) == 0 ? SQLITE_OPEN_URI : 0;
    const int rc = sqlite3_open_v2(file.c_str(), &look.db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | uri, nullptr);
    return rc == SQLITE_OK ? ReadSave(look.db, entries) : FromSqlite(look.db, rc);
}

size_t Recover(const std::string& fileOrUri, EntryMap& entries) {
    Connection db;
    const int uri = fileOrUri.rfind("file:", 0) == 0 ? SQLITE_OPEN_URI : 0;
    if (sqlite3_open_v2(fileOrUri.c_str(), &db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | uri,
                        nullptr) != SQLITE_OK)
        return 0;
    // Lets SQLite read a file shorter than its header says, as a file cut
    // short by a full disk or a broken copy is.
    sqlite3_exec(db.db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    const size_t before = entries.size();
    // A damaged page ends a scan; reading from both ends gets the entries on
    // either side of it.
    for (const char* sql : {"SELECT key, kind, value FROM entries ORDER BY key",
                            "SELECT key, kind, value FROM entries ORDER BY key DESC"}) {
        Statement st(db.db, sql);
        if (st.prepareResult() != SQLITE_OK) break;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            std::optional<StoreEntry> e = EntryOfRow(st.get());
            if (e && entries.find(e->key) == entries.end()) {
                std::string key = e->key;
                entries.emplace(std::move(key), std::move(*e));
            }
        }
    }
    return entries.size() - before;
}

}  // namespace tt::sqlite_save
