/*
 * Tests the two stores behind KeyValueStore, one in memory and one in an SQLite file: what reads
 * back, what reaches the file, and what happens when the file cannot be opened or written.
 * EveryBackend runs the same cases on both, while the SqliteStore tests work in a TempDir and
 * mostly close and reopen the file to see what it kept. An open that fails still returns a usable
 * memory store along with an error text, so those tests check the text, the backend and that the
 * disk is unchanged. Kills and missing rights are played out in child processes, a full disk
 * through a lowered file size limit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a buffer of our own
        // that can be changed.
        std::string pattern = (fs::temp_directory_path() / "tt-store-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    // A test may have taken write permission from a folder, and remove_all could then not empty
    // it, so the owner's rights are put back first. The error_code overloads are used because an
    // exception must not leave a destructor.
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The temporary stream is closed at the end of the statement, so the
// file is complete when this returns.
void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A set, so that comparisons do not depend on the order in which the directory lists its files.
// Comparing listings also reveals journals or other files left beside a save.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The backend name is checked as well, since a failed open also returns a store that works. EXPECT
// is used because gtest's ASSERT macros need a function that returns void.
std::unique_ptr<KeyValueStore> OpenOk(const std::string& file) {
    StoreOpenResult r = OpenSqliteStore(file);
    EXPECT_EQ(r.error, "");
    EXPECT_STREQ(r.store->backendName(), "sqlite");
    return std::move(r.store);
}

// Goes to SQLite directly, past the store, to make files that the store would not write itself. A
// failed ASSERT leaves this helper but not the test that called it.
void ExecSql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// rfind with position 0 can match only at the very start, so this is a test for a prefix; the
// comparison adds 0 or 1.
int CountLines(const std::string& prefix) {
    int n = 0;
    for (const LogLine& l : log::Lines()) n += l.text.rfind(prefix, 0) == 0;
    return n;
}

// Both backends must behave alike; the SQLite one is checked again after a reopen.
class EveryBackend : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The log is shared by the tests of this process, so lines from an earlier one must go.
        log::Clear();
        store =
            std::string(GetParam()) == "memory" ? MakeMemoryStore() : OpenOk(dir / "save.sqlite");
    }
    // Declared before store so that it is destroyed after it: the save is closed before its folder
    // is removed.
    TempDir dir;
    std::unique_ptr<KeyValueStore> store;
};

TEST_P(EveryBackend, each_kind_reads_back_and_other_kinds_read_the_default) {
    store->SetInt("i", -7);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "hello");
    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // The columns of the other kinds hold the defaults passed in the loop. Key "i" read as a float
    // must give 9.0, not -7.0, because a read does not convert between kinds.
    const Case cases[] = {
        {"i", -7, 9.0f, "dflt"},
        {"f", 42, 2.5f, "dflt"},
        {"s", 42, 9.0f, "hello"},
        {"never", 42, 9.0f, "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->GetInt(c.key, 42), c.asInt) << c.key;
        EXPECT_EQ(store->GetFloat(c.key, 9.0f), c.asFloat) << c.key;
        EXPECT_EQ(store->GetString(c.key, "dflt"), c.asString) << c.key;
    }
    EXPECT_TRUE(store->HasKey("s"));
    EXPECT_FALSE(store->HasKey("never"));
}

TEST_P(EveryBackend, a_key_saved_with_another_kind_holds_only_the_new_kind) {
    store->SetInt("k", 3);
    store->SetString("k", "three");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->GetString("k", ""), "three");
    store->SetFloat("k", 3.0f);
    EXPECT_EQ(store->GetString("k", "none"), "none");
    EXPECT_EQ(store->GetFloat("k", 0), 3.0f);
}

TEST_P(EveryBackend, entries_come_sorted_by_key_and_delete_all_empties_the_store) {
    store->SetInt("b", 2);
    store->SetString("a", "x");
    store->SetFloat("c", 1.5f);
    store->SetInt("B", 0);
    std::vector<std::string> keys;
    for (const StoreEntry& e : store->Entries()) keys.push_back(e.key);
    // Keys are ordered by their bytes, where capitals come first: "B" is 66 and "a" is 97.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b", "c"}));
    store->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("a"));
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(store->GetInt("b", 5), 5);
}

TEST_P(EveryBackend, more_keys_than_a_store_makes_ahead_and_long_ones_all_keep_their_own_values) {
    // Past the entries made ahead for first saves (and past their key room).
    const std::string longPart(100, 'x');
    // Every seventh key is over 100 characters long. The number at the end keeps the keys
    // distinct, whichever part comes before it.
    auto keyOf = [&](int i) { return (i % 7 == 0 ? longPart : "Tile") + std::to_string(i); };
    constexpr int kKeys = 2500;
    for (int i = 0; i < kKeys; ++i) store->SetInt(keyOf(i), i);
    // Saves ten of the keys (0, 250, up to 2250) again as strings. They must replace their
    // entries, so the count stays at 2500.
    for (int i = 0; i < kKeys; i += 250) store->SetString(keyOf(i), "again");
    EXPECT_EQ(store->Entries().size(), static_cast<size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i) {
        if (i % 250 == 0)
            EXPECT_EQ(store->GetString(keyOf(i), ""), "again") << i;
        else
            EXPECT_EQ(store->GetInt(keyOf(i), -1), i) << i;
    }
}

// SetUp compares these names: "memory" makes the memory store, and the other one opens a file.
INSTANTIATE_TEST_SUITE_P(Store, EveryBackend, ::testing::Values("memory", "sqlite"));

TEST(SqliteStore, values_of_every_kind_survive_closing_and_reopening) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    const char oddBytes[] = "tab\tnul\0end \xC3\xA9";
    // sizeof counts the closing nul, which is taken off, but keeps the nul in the middle, where a
    // plain C string would end.
    const std::string odd(oddBytes, sizeof oddBytes - 1);
    {
        auto store = OpenOk(file);
        store->SetInt("moneyCount", 1234);
        store->SetInt("min", std::numeric_limits<int32_t>::min());
        store->SetInt("max", std::numeric_limits<int32_t>::max());
        store->SetFloat("speed", 3.25f);
        // Lies below the smallest normal float, about 1.18e-38, so a conversion that rounds such
        // values to zero would show.
        store->SetFloat("tiny", 1e-38f);
        // SQLite turns a NaN bound as a double into NULL, so this value does not survive by
        // itself. It is read back through isnan because a NaN is not equal to itself.
        store->SetFloat("nan", std::nanf(""));
        store->SetFloat("inf", -INFINITY);
        store->SetString("Character Index", "");
        store->SetString("odd", odd);
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
        store->SetInt("moneyCount", 1240);
    }
    auto store = OpenOk(file);
    EXPECT_EQ(store->GetInt("moneyCount", 0), 1240);
    EXPECT_EQ(store->GetInt("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetInt("max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->GetFloat("speed", 0), 3.25f);
    EXPECT_EQ(store->GetFloat("tiny", 0), 1e-38f);
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 0)));
    EXPECT_EQ(store->GetFloat("inf", 0), -INFINITY);
    EXPECT_TRUE(store->HasKey("Character Index"));
    EXPECT_EQ(store->GetString("Character Index", "x"), "");
    EXPECT_EQ(store->GetString("odd", ""), odd);
    EXPECT_FALSE(store->HasKey("gone"));
    // Ten different keys were set and "gone" was deleted; saving moneyCount a second time adds no
    // entry.
    EXPECT_EQ(store->Entries().size(), 9u);
}

TEST(SqliteStore, delete_all_is_kept_after_reopening) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    {
        auto store = OpenOk(file);
        store->SetInt("hapticsEnabled", 1);
        store->SetInt("Character Chosen", 1);
        store->DeleteAll();
        // Makes the order count: the emptying must not take this later key with it, nor may the
        // earlier two come back.
        store->SetInt("after", 2);
    }
    auto store = OpenOk(file);
    ASSERT_EQ(store->Entries().size(), 1u);
    EXPECT_EQ(store->GetInt("after", 0), 2);
}

TEST(SqliteStore, a_checkpoint_moves_every_write_into_the_file_itself) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    auto store = OpenOk(file);
    for (int i = 0; i < 100; ++i) store->SetInt("k" + std::to_string(i), i);
    store->Checkpoint();
    store->Checkpoint();  // nothing new: a no-op
    // The file alone, without its journal, now holds everything.
    fs::copy_file(file, dir / "copy.sqlite");
    // Closed only after the copy was taken. SQLite moves the journal into the file when its last
    // connection closes, so an earlier close would hide whether Checkpoint did the work.
    store.reset();
    auto copy = OpenOk(dir / "copy.sqlite");
    EXPECT_EQ(copy->Entries().size(), 100u);
    EXPECT_EQ(copy->GetInt("k99", 0), 99);
}

// What the file alone holds, without its journal, for one integer key.
int32_t IntInFileAlone(const TempDir& dir, const std::string& file, const char* key) {
    // Works on a copy, so the store that still has the save open is not disturbed, and the journal
    // stays behind. The result is -1 as long as the value cannot be found in the file, which the
    // polling caller takes as not yet.
    const std::string copy = dir / "alone.sqlite";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    int32_t value = -1;
    // With immutable=1 SQLite takes no locks and looks for no journal, so what it reads comes from
    // this one file.
    if (sqlite3_open_v2(("file:" + copy + "?immutable=1").c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key=?1", -1, &st, nullptr);
        // SQLITE_STATIC tells SQLite not to copy the text, which is allowed because key outlives
        // the statement.
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // Also needed when the open failed, since SQLite normally returns a handle then too.
    sqlite3_close(db);
    return value;
}

TEST(SqliteStore, writes_reach_the_file_itself_without_anyone_asking) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    auto store = OpenOk(file);
    for (int32_t i = 1; i <= 20; ++i) store->SetInt("moneyCount", i);
    // The store's own thread checkpoints within about a second; allow ten.
    int32_t seen = -1;
    // 200 tries of 50 milliseconds make the ten seconds, and the loop ends early once 20 is seen.
    // The store stays open throughout, so closing it cannot be what moved the value.
    for (int tries = 0; tries < 200 && seen != 20; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = IntInFileAlone(dir, file, "moneyCount");
    }
    EXPECT_EQ(seen, 20);
}

TEST(SqliteStore, a_save_in_use_by_another_game_is_not_opened_twice) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    auto first = OpenOk(file);
    first->SetInt("moneyCount", 5);
    // This open comes from the same process as the first one and must still be refused.
    StoreOpenResult second = OpenSqliteStore(file);
    EXPECT_STREQ(second.store->backendName(), "memory");
    EXPECT_EQ(second.error, "[LOAD] - Save file " + file +
                                " is in use by another running game; playing without saving this "
                                "session, the file is left untouched.");
    first->SetInt("moneyCount", 6);
    // Lets go of the save; otherwise the open in the next line would be refused like the second
    // one.
    first.reset();
    EXPECT_EQ(OpenOk(file)->GetInt("moneyCount", 0), 6);
}

// A save of ours with enough keys to span several pages, closed cleanly.
std::string MakeRealSave(const TempDir& dir) {
    const std::string file = dir / "real.sqlite";
    auto store = OpenOk(file);
    for (int i = 0; i < 400; ++i)
        store->SetString("house" + std::to_string(i) + "floorBuilt", std::string(40, 'a' + i % 26));
    // Closing moves what is left in the journal into the file, so the bytes read next are the
    // complete save. The file is then removed, which leaves the caller's folder as it was.
    store.reset();
    std::string bytes = ReadBytes(file);
    fs::remove(file);
    return bytes;
}

TEST(SqliteStore, damaged_or_foreign_files_are_reported_in_one_line_and_left_untouched) {
    TempDir dir;
    const std::string real = MakeRealSave(dir);
    // The values alone take 400 * 40 = 16000 bytes. The size matters because cases below cut the
    // save at half and at 4096 bytes: over 8192, half of it still reaches past the first 4096.
    ASSERT_GT(real.size(), 8192u);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(6000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());

    // make builds the file at the given path, and says is the middle of the expected message,
    // between the file name and the closing words that the cases share.
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> make;
        const char* says;
    };
    const Case cases[] = {
        {"truncated to half", [&](auto& f) { WriteBytes(f, real.substr(0, real.size() / 2)); },
         "is damaged (database disk image is malformed)"},
        {"truncated inside the header", [&](auto& f) { WriteBytes(f, real.substr(0, 60)); },
         "is damaged (file is truncated to 60 bytes)"},
        {"random bytes", [&](auto& f) { WriteBytes(f, noise); },
         "is damaged (file is not a database)"},
        {"a page of zeros",
         [&](auto& f) { WriteBytes(f, real.substr(0, 4096) + std::string(8192, '\0')); },
         "is damaged (database disk image is malformed)"},
        {"a text file", [&](auto& f) { WriteBytes(f, "moneyCount=999999\nhouseIndex=3\n"); },
         "belongs to another program (it holds text, not a database)"},
        {"another program's database",
         [&](auto& f) {
             // A sound database with other content: it must be reported as foreign, not as
             // damaged.
             ExecSql(
                 f,
                 "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1);");
         },
         "belongs to another program (an SQLite database that is not a Thumbtown save)"},
        {"another program's table of the same name",
         [&](auto& f) {
             // Has a table with the right name but other columns, so the name alone must not make
             // it pass as a save.
             ExecSql(f, "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT, value);");
         },
         "belongs to another program (an SQLite database that is not a Thumbtown save)"},
        {"our save without its table",
         [&](auto& f) {
             // Starts from a real save, so the file is still recognised as ours after the table is
             // dropped. That is why the message speaks of damage and not of another program.
             WriteBytes(f, real);
             ExecSql(f, "DROP TABLE entries; VACUUM;");
         },
         "is damaged (its save table is missing)"},
        {"a value of the wrong kind",
         [&](auto& f) {
             // The value stays a text while its kind now says int. One such entry is enough to
             // refuse the whole save, and the message names its key.
             WriteBytes(f, real);
             ExecSql(f, "UPDATE entries SET kind='int' WHERE key='house7floorBuilt';");
         },
         "is damaged (entry \"house7floorBuilt\" holds no valid value)"},
        {"a newer game's save",
         [&](auto& f) {
             // The store takes the save format from SQLite's user_version, so the 9 set here comes
             // back in the message.
             WriteBytes(f, real);
             ExecSql(f, "PRAGMA user_version=9;");
         },
         "was written by a newer version of the game (save format 9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir where;
        const std::string file = where / "save.sqlite";
        c.make(file);
        // Taken once the case has finished building its file, so that a difference at the end can
        // come only from the open or the play after it.
        const std::string before = ReadBytes(file);
        const auto filesBefore = Listing(where.path);
        log::Clear();

        StoreOpenResult r = OpenSqliteStore(file);
        EXPECT_STREQ(r.store->backendName(), "memory");
        EXPECT_EQ(r.error,
                  "[LOAD] - Save file " + file + " " + c.says +
                      "; playing without saving this session, the file is left untouched.");
        EXPECT_TRUE(log::Lines().empty());  // the caller logs the one line
        // Nothing of a refused file may come through, not even the entries that could still be
        // read.
        EXPECT_TRUE(r.store->Entries().empty());
        r.store->SetInt("moneyCount", 10);  // play goes on in memory
        EXPECT_EQ(r.store->GetInt("moneyCount", 0), 10);
        // The store goes before the comparison, so that anything it wrote while closing would be
        // noticed too.
        r.store.reset();

        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(Listing(where.path), filesBefore);
    }
}

TEST(SqliteStore, a_path_that_is_no_file_or_has_no_folder_is_reported) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string says;
    };
    // Only the second message ends with the file being left untouched, since in the first case
    // there is no file.
    const Case cases[] = {
        {dir / "missing/save.sqlite",
         "cannot be created (its folder does not exist); playing without saving this session."},
        {dir.path.string(),
         "belongs to another program (it is a directory, not a file); playing without saving "
         "this session, the file is left untouched."},
    };
    for (const Case& c : cases) {
        StoreOpenResult r = OpenSqliteStore(c.path);
        EXPECT_STREQ(r.store->backendName(), "memory");
        EXPECT_EQ(r.error, "[LOAD] - Save file " + c.path + " " + c.says);
    }
}

TEST(SqliteStore, an_empty_file_becomes_a_new_save) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    WriteBytes(file, "");
    // The temporary store is destroyed at the end of the statement, which closes the save and
    // leaves it free for the next open.
    OpenOk(file)->SetInt("houseIndex", 2);
    EXPECT_EQ(OpenOk(file)->GetInt("houseIndex", 0), 2);
}

// Runs `body` in a child process without root's right to write anywhere (the
// tests may run as root) and returns what it reported; "" means it passed.
std::string RunUnprivileged(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string report;
        // The group has to be given up first, because without root's user id the process may no
        // longer change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            report = "SKIP: cannot drop root";
        else
            report = body();
        if (write(pipeFds[1], report.data(), report.size()) < 0) _exit(2);
        // _exit skips destructors and exit handlers, so the child does not remove the parent's
        // temporary folder or finish the test run a second time.
        _exit(0);
    }
    // As long as the parent held this end open, the read below would not see the end of the data
    // after the child has gone.
    close(pipeFds[1]);
    // The report is read to its end before waitpid, so a child with more to say than the pipe can
    // hold does not block in write while the parent waits for it.
    std::string report;
    char buf[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that died before writing leaves an empty report, which would look like a pass, so
    // its exit status is checked as well.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: " + report;
    return report;
}

TEST(SqliteStore, a_read_only_folder_plays_in_memory_and_keeps_an_existing_save_readable) {
    TempDir dir;
    const std::string folder = dir / "readonly";
    fs::create_directory(folder);
    const std::string existing = folder + "/save.sqlite";
    OpenOk(existing)->SetInt("moneyCount", 77);
    // Read after the store above was closed, when the save is at rest.
    const std::string before = ReadBytes(existing);
    // mkdtemp creates the folder for its owner alone, so the child with its other user id could
    // not even reach the files inside.
    chmod(dir.path.c_str(), 0755);
    chmod(existing.c_str(), 0666);  // the file could be written, its folder not
    // Comes last, because the save had to be created in the folder first.
    chmod(folder.c_str(), 0555);

    // Runs in a forked child, where a failed gtest check would not reach the parent, so it returns
    // the first mismatch as text.
    const std::string report = RunUnprivileged([&]() -> std::string {
        StoreOpenResult fresh = OpenSqliteStore(folder + "/other.sqlite");
        const std::string freshSays = "[LOAD] - Save file " + folder +
                                      "/other.sqlite cannot be created (Permission denied); "
                                      "playing without saving this session.";
        if (fresh.error != freshSays) return "new save: " + fresh.error;
        StoreOpenResult old = OpenSqliteStore(existing);
        if (std::string(old.store->backendName()) != "memory") return "existing save: not memory";
        // The message must start with the first part and contain the second somewhere; the words
        // between them are not compared.
        if (old.error.find("[LOAD] - Save file " + existing +
                           " cannot be written (its folder is read-only: Permission denied)") !=
                0 ||
            old.error.find("playing with its saved progress but without saving this session") ==
                std::string::npos)
            return "existing save: " + old.error;
        if (old.store->GetInt("moneyCount", 0) != 77) return "existing save: progress not loaded";
        // Changes the value in memory; the comparison of bytes below shows that the file still
        // holds the old save.
        old.store->SetInt("moneyCount", 78);
        return "";
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_EQ(Listing(folder), std::set<std::string>{"save.sqlite"});
}

// Lowers the file size limit for one scope: writes past it fail with EFBIG,
// as on a full disk.
struct FileSizeLimit {
    rlimit saved{};
    // Lowers only the soft limit. The hard limit stays, so the destructor can raise the soft one
    // again without special rights. The limit holds for the whole process. A write past it also
    // raises SIGXFSZ, which ends the process unless it is ignored or handled, so EFBIG is seen
    // only in those cases.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lower = saved;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

TEST(SqliteStore, a_full_disk_when_creating_plays_in_memory_and_leaves_no_file) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    StoreOpenResult r;
    {
        // With a limit of 0 no file can take a single byte. The block ends the limit before the
        // checks, whose output may itself go to a file.
        FileSizeLimit limit(0);
        r = OpenSqliteStore(file);
    }
    EXPECT_STREQ(r.store->backendName(), "memory");
    EXPECT_EQ(r.error.find("[LOAD] - Save file " + file + " cannot be created ("), 0u) << r.error;
    EXPECT_NE(r.error.find("File too large"), std::string::npos) << r.error;
    // The open had begun to make a file, so it also has to clear that away again.
    EXPECT_TRUE(Listing(dir.path).empty());
}

TEST(SqliteStore, a_full_disk_during_play_logs_once_keeps_values_and_catches_up_later) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    auto store = OpenOk(file);
    store->SetInt("moneyCount", 1);
    log::Clear();
    // Well over 100, so that the counts logged at 10 and 100 failures are reached even though the
    // first saves still fit.
    const int saves = 300;
    {
        // The journal may grow by a few pages, then the "disk" is full.
        FileSizeLimit limit(fs::file_size(file + "-wal") + 3 * 4096);
        // 300 values of 500 bytes are 150000 bytes against 3 * 4096 = 12288 of room, so the limit
        // is hit early in the loop.
        for (int i = 0; i < saves; ++i)
            store->SetString("pile" + std::to_string(i), std::string(500, 'x'));
        // The file already holds 1 for this key, so memory and file now disagree and the reads
        // below must prefer memory.
        store->SetInt("moneyCount", 2);
        store->Checkpoint();  // still full: the retry fails quietly
    }
    const auto& lines = log::Lines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text.find("[SAVE] - Save file " + file + " failed writing \""), 0u)
        << lines[0].text;
    EXPECT_NE(lines[0].text.find("File too large"), std::string::npos) << lines[0].text;
    // The first failure and then a count at 10 and 100, not one line per save.
    EXPECT_LE(CountLines("[SAVE] - "), 3);
    EXPECT_EQ(store->GetInt("moneyCount", 0), 2);
    EXPECT_EQ(store->GetString("pile299", ""), std::string(500, 'x'));
    EXPECT_FALSE(store->IsWritten("moneyCount")) << "a value held only in memory is not written";

    log::Clear();
    store->Checkpoint();  // room again: everything kept in memory is written
    EXPECT_TRUE(store->IsWritten("moneyCount"));
    EXPECT_EQ(CountLines("[SAVE] - Save file " + file + " takes writes again"), 1);
    store.reset();
    auto reopened = OpenOk(file);
    EXPECT_EQ(reopened->GetInt("moneyCount", 0), 2);
    // The 300 piles and moneyCount make 301, so no save that failed was lost.
    EXPECT_EQ(reopened->Entries().size(), static_cast<size_t>(saves + 1));
}

TEST(SqliteStore, every_write_that_returned_survives_a_kill_right_after) {
    TempDir dir;
    const std::string file = dir / "save.sqlite";
    std::mt19937 rng(11);
    for (int trial = 0; trial < 5; ++trial) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            StoreOpenResult r = OpenSqliteStore(file);
            if (!r.error.empty()) _exit(3);
            // Has no end of its own: the child runs until it is killed or a write to the pipe
            // fails.
            for (int32_t i = 1;; ++i) {
                r.store->SetInt("moneyCount", i);
                r.store->SetInt("k" + std::to_string(i % 97), i);
                // Checkpoints often, so that a kill can also fall in the middle of one.
                if (i % 50 == 0) r.store->Checkpoint();
                // Sent after both saves have returned, so a number that arrives vouches for the
                // two values written with it.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        // If the child ends early, read then returns 0 and the check below fails instead of
        // waiting forever.
        close(pipeFds[1]);
        // Between 50 and 2049 acknowledgements, so the kill comes at a different depth in each
        // trial.
        const int acks = 50 + static_cast<int>(rng() % 2000);
        int32_t last = 0;
        for (int n = 0; n < acks; ++n)
            ASSERT_EQ(read(pipeFds[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        // Makes sure the child was ended by the signal and had not already left through one of its
        // own _exit calls.
        ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial;

        // Closed at the end of each trial, because the next child could not open a save that is
        // still in use.
        auto store = OpenOk(file);
        // The child may have written more after its last acknowledgement.
        EXPECT_GE(store->GetInt("moneyCount", 0), last) << "trial " << trial;
        // A key is used again after 97 rounds with a larger number. For last = 100, "k3" holds
        // 100, or 197 if the child got that far, so the check asks for at least last.
        EXPECT_GE(store->GetInt("k" + std::to_string(last % 97), 0), last) << "trial " << trial;
    }
}

}  // namespace
}  // namespace tt
