// Save files the game cannot use, met the way a player meets them: the runner
// started on the default level with --save pointing at them. Each gives one
// clear line, the game plays on with its progress in memory, and the file is
// left exactly as it was, even after a whole session.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/runner_process.h"
#include "support/test_folder.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using tt::apptest::RunnerLimits;
using tt::apptest::RunnerOutput;
using tt::apptest::RunToEnd;

// Runs the runner on scripted commands and judges each session by its JSON answers, its log, its
// stderr and the bytes left on disk. The answers come back in command order, so the tests pick
// them by index, and adding or moving a command shifts the indexes below. One test prepares a
// folder per kind of bad save and plays on it twice, another limits the file size in the middle of
// a session, and the last edits single rows through SQLite between two starts. A save made by the
// runner itself is the raw material where a real one is needed, so no binary fixture has to follow
// the save format.
const std::string kMoneyButton = "Canvas/InGamePanel/DebugPanel/Money100Button";
// Starts the level (the game loads its progress in its first frame), shows
// the debug panel, earns 100 twice, plays a second and reads it all back.
const std::string kPlay =
    "store-dump\n"
    "step 1\n"
    "click Canvas/InGamePanel/DebugButton\n"
    "click " +
    kMoneyButton +
    "\n"
    "click " +
    kMoneyButton +
    "\n"
    "step 60\n"
    "store moneyCount\n"
    "log\n"
    "quit\n";

struct Scratch : tt::testsupport::ScratchFolder {
    Scratch() : ScratchFolder("tt-bad-save") {}
};

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are in the file before the runner starts. Binary mode keeps zero bytes and line ends as given.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Returns a sorted set, because directory iteration has no fixed order and two listings of the
// same folder must compare equal.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Text for failure messages: stderr is cut to 1500 characters and each answer to 300, so a long
// store dump does not bury the rest.
std::string Shown(const RunnerOutput& r) {
    std::string out = "exit " + std::to_string(r.exitCode) + "\nstderr:\n" + r.err.substr(0, 1500) +
                      "\nanswers:\n";
    for (const json& a : r.answers) out += a.dump().substr(0, 300) + "\n";
    return out;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are dropped, so a comparison of stderr counts only lines that say something.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// A save as the game leaves it after some play, closed cleanly: big enough
// (several pages) that cutting it in half cuts through its table.
std::string MakeRealSave(const fs::path& dir) {
    const fs::path file = dir / "real.sqlite";
    std::string commands =
        "step 1\nclick Canvas/InGamePanel/DebugButton\nclick " + kMoneyButton + "\n";
    // Forty values of 400 characters are at least 16000 bytes, which takes the file past the three
    // 4096-byte pages the caller asks for. The single click before them leaves 100 money in the
    // save, which the read-only case below counts on.
    for (int i = 0; i < 40; ++i)
        commands +=
            "store-set house" + std::to_string(i) + " string " + std::string(400, 'h') + "\n";
    commands += "quit\n";
    const RunnerOutput r = RunToEnd({"--save", file.string()}, commands);
    EXPECT_EQ(r.exitCode, 0) << Shown(r);
    for (const json& a : r.answers) EXPECT_EQ(a.value("ok", false), true) << a;
    return tt::apptest::ReadWholeFile(file);
}

// Returns exactly "ok" for a healthy database, since the check then gives one row with that word.
// Problems come back as their rows joined together, a failed prepare as an empty string, and a
// failed open as "cannot open", so comparing with "ok" covers them all.
std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Read-only, so that the check can neither create a missing file nor change the one under
    // test.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        result.clear();
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    // Also reached when the open failed: SQLite usually hands out a handle even then, and it has
    // to be closed.
    sqlite3_close(db);
    return result;
}

}  // namespace

// Each case makes its file in a folder of its own, then the same session runs on it twice. File
// contents and folder listing are recorded before the first run and compared after both, so a
// change made by either run shows.
TEST(BadSave, each_unusable_save_gives_one_line_play_goes_on_in_memory_and_the_file_is_untouched) {
    Scratch scratch;
    const std::string real = MakeRealSave(scratch.path);
    // Makes sure that half of the save still spans more than one page; a smaller file would make
    // the truncation case test something else.
    ASSERT_GT(real.size(), 3 * 4096u);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(99);
    std::string noise(9000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // The length 16 is given because the literal holds zero bytes, and a plain C string would end
    // at the first of them.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + noise.substr(0, 200);

    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;  // leaves the save (or no save) at `file`
        // Searched one after another from the place of the previous match, so a part that stands
        // earlier in the line than its predecessor fails.
        std::vector<std::string> says;                   // parts of the one line, in order
        int64_t money = 200;                             // what two clicks leave in memory
        RunnerLimits limits = {};
        bool leavesNoFile = false;
    };
    const std::string untouched =
        "; playing without saving this session, the file is left untouched.";
    const Case cases[] = {
        {"truncated to half",
         [&](auto& f) { WriteBytes(f, real.substr(0, real.size() / 2)); },
         {" is damaged (", untouched}},
        {"truncated inside the header",
         [&](auto& f) { WriteBytes(f, real.substr(0, 60)); },
         {" is damaged (file is truncated to 60 bytes)", untouched}},
        {"random bytes", [&](auto& f) { WriteBytes(f, noise); }, {" is damaged (", untouched}},
        {"a picture",
         [&](auto& f) { WriteBytes(f, png); },
         {" is damaged (file is not a database)", untouched}},
        {"a settings text file",
         [&](auto& f) { WriteBytes(f, "{\"moneyCount\": 999999}\n"); },
         {" belongs to another program (it holds text, not a database)", untouched}},
        {"another program's database",
         [&](auto& f) {
             sqlite3* db = nullptr;
             // A valid SQLite file with a foreign table, so what must turn it away is its content
             // and not damage.
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INT);", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         {" belongs to another program (an SQLite database that is not a Thumbtown save)",
          untouched}},
        {"a new save in a read-only folder",
         [&](auto& f) { fs::permissions(f.parent_path(), fs::perms(0555)); },
         {" cannot be created (Permission denied); playing without saving this session."},
         200,
         {RLIM_INFINITY, true},
         true},
        {"a saved game in a read-only folder",
         [&](auto& f) {
             WriteBytes(f, real);
             // The save itself stays writable, which leaves the folder as the only obstacle, as
             // the expected message says. The folder is locked last, because after that no file
             // could be created in it.
             fs::permissions(f, fs::perms(0666));
             fs::permissions(f.parent_path(), fs::perms(0555));
         },
         {" cannot be written (its folder is read-only: Permission denied)",
          "playing with its saved progress but without saving this session"},
         300,
         {RLIM_INFINITY, true}},
        {"a new save on a full disk",
         [](auto&) {},
         {" cannot be created (", "File too large", "playing without saving this session."},
         200,
         {0, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate folder keeps the permissions and leftovers of one case away from the next.
        const fs::path folder = scratch.path / c.name;
        fs::create_directory(folder);
        const fs::path file = folder / "save.sqlite";
        c.make(file);
        const bool existed = fs::exists(file);
        const std::string before = existed ? tt::apptest::ReadWholeFile(file) : "";
        // Taken after the case has made its file and before the runner starts, so a journal or
        // temporary file the session leaves behind shows up as a difference.
        const auto filesBefore = Listing(folder);

        // Twice: a damaged file stays damaged, and says so again, after a session on it.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const RunnerOutput r = RunToEnd({"--save", file.string()}, kPlay, c.limits);
            // A failed ASSERT ends the whole test, not only this case. It is needed here because
            // the fixed indexes below would be out of range with fewer than nine answers.
            ASSERT_EQ(r.exitCode, 0) << Shown(r);
            ASSERT_EQ(r.answers.size(), 9u) << Shown(r);
            for (const json& a : r.answers) EXPECT_EQ(a.value("ok", false), true) << a;
            // Holds for the saved game in the read-only folder too: its progress is read, but the
            // session then runs on the memory store.
            EXPECT_EQ(r.answers[0]["backend"], "memory");
            // Two clicks give 200 from nothing, or 300 on top of the 100 in the real save. The
            // second run expects the same figure and not 400, which shows that the first run saved
            // nothing.
            EXPECT_EQ(r.answers[6]["value"], c.money) << "the game plays on with its money";

            std::vector<std::string> errors;
            for (const json& l : r.answers[7]["lines"])
                if (l["level"] != "info") errors.push_back(l["text"]);
            ASSERT_EQ(errors.size(), 1u) << Shown(r);
            const std::string& line = errors[0];
            // With a start position of 0, rfind can match only at the beginning of the line, so
            // this is a prefix test.
            EXPECT_EQ(line.rfind("[LOAD] - Save file " + file.string(), 0), 0u) << line;
            size_t at = 0;
            for (const std::string& part : c.says) {
                at = line.find(part, at);
                EXPECT_NE(at, std::string::npos) << "'" << part << "' in: " << line;
                // Without a match there is no position to go on from, and the remaining parts
                // would only repeat the failure.
                if (at == std::string::npos) break;
            }
            EXPECT_EQ(line.find('\n'), std::string::npos);
            // The same single line must reach stderr with its level in front, and nothing else may
            // be printed there.
            EXPECT_EQ(LinesOf(r.err), std::vector{"[error] " + line});

            EXPECT_EQ(fs::exists(file), existed);
            if (existed) {
                EXPECT_EQ(tt::apptest::ReadWholeFile(file), before);
            }
            EXPECT_EQ(Listing(folder), filesBefore) << "nothing left next to the save";
        }
        if (c.leavesNoFile) {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

// A first session without a limit saves 100 money. The second runs out of file space while
// clicking, and a third, unlimited again, looks at what reached the file.
TEST(BadSave, a_disk_that_fills_during_play_costs_one_line_and_no_saved_progress) {
    Scratch scratch;
    const fs::path file = scratch.path / "save.sqlite";
    const RunnerOutput first =
        RunToEnd({"--save", file.string()}, "step 1\nclick Canvas/InGamePanel/DebugButton\nclick " +
                                                kMoneyButton + "\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << Shown(first);

    // Room for the shared-memory file and a few journal pages, then the disk is full.
    std::string commands = "step 1\nclick Canvas/InGamePanel/DebugButton\n";
    const int clicks = 60;
    for (int i = 0; i < clicks; ++i) commands += "click " + kMoneyButton + "\nstep 1\n";
    commands += "store moneyCount\nlog\nquit\n";
    // The limit is on file size, 48 KiB, which is why the message checked below carries the
    // system's text "File too large".
    const RunnerOutput r = RunToEnd({"--save", file.string()}, commands, {48 * 1024, false});
    ASSERT_EQ(r.exitCode, 0) << Shown(r);
    // Each click is followed by a step, so 60 clicks give 120 answers; the two opening commands
    // and the three closing ones make 125.
    ASSERT_EQ(r.answers.size(), 2u * clicks + 5) << Shown(r);
    int withErrors = 0;
    for (const json& a : r.answers) {
        EXPECT_EQ(a.value("ok", false), true) << a;
        withErrors += a.contains("errors");
    }
    // Counted from the end, where the last three answers are store, log and quit, so the index
    // holds for any number of clicks.
    const json& money = r.answers[r.answers.size() - 3];
    // 100 from the first session and 60 times 100 from this one: 6100.
    EXPECT_EQ(money["value"], 100 + 100 * clicks) << "the money counts on in memory";

    // The first failure says what and where; later ones are only counted.
    std::vector<std::string> saveLines;
    for (const json& l : r.answers[r.answers.size() - 2]["lines"])
        if (l["level"] != "info") saveLines.push_back(l["text"]);
    ASSERT_GE(saveLines.size(), 1u) << Shown(r);
    EXPECT_EQ(saveLines[0].rfind(
                  "[SAVE] - Save file " + file.string() + " failed writing \"moneyCount\"", 0),
              0u)
        << saveLines[0];
    EXPECT_NE(saveLines[0].find("File too large"), std::string::npos) << saveLines[0];
    // A small ceiling, although many of the 60 clicks may fail to save, so that a full disk cannot
    // flood the log.
    EXPECT_LE(saveLines.size(), 3u) << Shown(r);
    EXPECT_GE(withErrors, 1) << "a bot sees the failure with the click that caused it";

    // The file is whole and opens as a save holding what was written before the disk filled.
    EXPECT_EQ(IntegrityOf(file), "ok");
    const RunnerOutput after =
        RunToEnd({"--save", file.string()}, "store-dump\nstore moneyCount\nlog\n");
    ASSERT_EQ(after.answers.size(), 3u) << Shown(after);
    EXPECT_EQ(after.answers[0]["backend"], "sqlite") << Shown(after);
    // How many clicks were written before the limit is not fixed, so only the bounds are checked:
    // at least the 100 saved earlier, at most the 6100 reached in memory.
    EXPECT_GE(after.answers[1]["value"].get<int64_t>(), 100);
    EXPECT_LE(after.answers[1]["value"].get<int64_t>(), 100 + 100 * clicks);
    for (const json& l : after.answers[2]["lines"])
        EXPECT_EQ(l["level"], "info")
            << "reopening gives no warning or error: " << after.answers[2];
}

// Values no play can save, put into a real save file as an editor or a damaged
// disk would. Each is replaced by the level's value with one warning, and the
// file then holds that value: the next start is quiet.
TEST(BadSave, stored_values_no_play_can_write_fall_back_to_the_level_and_are_repaired) {
    Scratch scratch;
    const fs::path file = scratch.path / "save.sqlite";
    struct Case {
        const char* name;
        const char* sql;  // run on the closed save
        const char* key;
        json repaired;
    };
    const Case cases[] = {
        {"speed NaN (SQLite keeps it as NULL)", "UPDATE entries SET value=NULL WHERE key='Speed'",
         "Speed", 5.0},
        {"speed 1e308", "UPDATE entries SET value=1e308 WHERE key='Speed'", "Speed", 5.0},
        {"speed -7", "UPDATE entries SET value=-7.0 WHERE key='Speed'", "Speed", 5.0},
        {"speed as text", "UPDATE entries SET kind='string', value='fast' WHERE key='Speed'",
         "Speed", 5.0},
        {"lowest money", "UPDATE entries SET value=-2147483648 WHERE key='moneyCount'",
         "moneyCount", 0},
        {"capacity -1000", "UPDATE entries SET value=-1000 WHERE key='Capacity'", "Capacity", 6},
        {"tutorial step -5", "UPDATE entries SET value=-5 WHERE key='activeTutorialIndex'",
         "activeTutorialIndex", 0},
    };
    // All four values differ from what the level gives (6.5 against 5, 8 against 6, 300 against 0,
    // 2 against 0), so a fallback cannot be mistaken for a kept value.
    const std::string setUp =
        "store-set SpeedupgradeIndex int 0\nstore-set Speed float 6.5\n"
        "store-set CapacityupgradeIndex int 0\nstore-set Capacity int 8\n"
        "store-set moneyCount int 300\nstore-set activeTutorialIndex int 2\nquit\n";
    const std::string read =
        "get GameManager GameManager movementManager.playerMoveSpeed\n"
        "get GameManager GameManager resourcesManager.resourceCapacity\n"
        "get GameManager GameManager resourcesManager.moneyCount\n"
        "get Tutorial TutorialController activeTutorialIndex\n"
        "store-dump\nlog\nquit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row damaged or repaired by the case before.
        fs::remove(file);
        ASSERT_EQ(RunToEnd({"--save", file.string()}, setUp).exitCode, 0);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // An UPDATE that matches no row still returns SQLITE_OK. The count proves that the key
        // exists under this name and that the value was really replaced.
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);

        const RunnerOutput r = RunToEnd({"--save", file.string()}, read);
        ASSERT_EQ(r.answers.size(), 7u) << Shown(r);
        const json values = {r.answers[0]["value"], r.answers[1]["value"], r.answers[2]["value"],
                             r.answers[3]["value"]};
        const std::string key = c.key;
        // Only the damaged key may fall back. For the Capacity case this is 6.5, 6, 300 and 2: one
        // bad value must not cost the player the other three.
        const json expected = {key == "Speed" ? 5.0 : 6.5, key == "Capacity" ? 6 : 8,
                               key == "moneyCount" ? 0 : 300, key == "activeTutorialIndex" ? 0 : 2};
        EXPECT_EQ(values, expected);
        std::vector<std::string> warnings;
        // Answer 5 is the log: four gets come first, then the store dump.
        for (const json& l : r.answers[5]["lines"])
            if (l["level"] != "info") warnings.push_back(l["text"]);
        ASSERT_EQ(warnings.size(), 1u) << Shown(r);
        EXPECT_EQ(warnings[0].rfind("[LOAD] - Saved value ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find("\"" + key + "\""), std::string::npos) << warnings[0];

        // This start reads the store directly. The level's value together with a log free of
        // warnings means the repair was written to the file and not only applied in the earlier
        // session.
        const RunnerOutput again = RunToEnd({"--save", file.string()}, "store " + key + "\nlog\n");
        ASSERT_EQ(again.answers.size(), 2u) << Shown(again);
        EXPECT_EQ(again.answers[0]["value"], c.repaired) << "the repaired value is in the file";
        for (const json& l : again.answers[1]["lines"]) EXPECT_EQ(l["level"], "info") << l;
    }
}
