// Internal to the SQLite store: telling a save of ours from damaged or
// foreign files, reading it, and creating a new one. Not for game code.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/store.h"

namespace tt::sqlite_save {

// Marks the file as ours in the SQLite header, so another program's database
// is recognised before anything is written to it.
constexpr int32_t kApplicationId = 0x54545356;  // "TTSV"
constexpr int kFormatVersion = 1;

using EntryMap = std::map<std::string, StoreEntry, std::less<>>;

// What SQLite said, with the system's reason when there is one ("disk I/O
// error: File too large"). `errnoAfter` is errno right after the failed call:
// SQLite does not keep the system error of a failed write for us.
std::string Reason(sqlite3* db, int rc, int errnoAfter = 0);

// A prepared statement, finalised with its owner.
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

// A connection closed with its owner unless released.
struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
    void reset() {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    sqlite3* release() {
        sqlite3* d = db;
        db = nullptr;
        return d;
    }
};

int QueryText(sqlite3* db, const char* sql, std::string* text);  // first column of the first row
int QueryInt(sqlite3* db, const char* sql, int64_t* value);

enum class Problem { None, Damaged, Foreign, Newer, InUse, Unreadable, NotWritable, NotCreatable };

struct Finding {
    Problem problem = Problem::None;
    std::string detail;  // what is wrong, for the message
};

Finding FromSqlite(sqlite3* db, int rc);
std::string Message(const std::string& path, const Finding& f);  // the one "[LOAD] - " line

Finding CheckHeader(const std::string& file, off_t size);        // reads the first bytes only
Finding Look(const std::string& fileOrUri, EntryMap& entries);   // read-only connection
Finding ReadSave(sqlite3* db, EntryMap& entries);                // every entry; reads only
Finding CreateSave(const std::string& file, bool replaceEmpty);  // whole or not at all
std::string ImmutableUri(const std::string& file);
// Adds every entry of a damaged save that SQLite can still read and that
// `entries` lacks; the number added. Reads only.
size_t Recover(const std::string& fileOrUri,
               EntryMap& entries);  // opens the file as one nothing changes

bool Exists(const std::string& file);
off_t FileSize(const std::string& file);  // -1 when missing

}  // namespace tt::sqlite_save
