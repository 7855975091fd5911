// Play that does not reach the save file is shown to the player: the default
// level's banner says why, from the first frame, and for a damaged or foreign
// file offers a new save that keeps the old file aside and carries over what
// can still be read from it. The runner's answers say whether a value is in
// the save file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/runner_process.h"
#include "support/test_folder.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using tt::apptest::RunnerLimits;
using tt::apptest::RunnerOutput;
using tt::apptest::RunnerProcess;
using tt::apptest::RunToEnd;

// The banner's path in the scene. Every later lookup is built from it: "/Message" holds the text
// and "/NewSaveButton" the offer.
const std::string kBanner = "SaveBanner/Banner";
// Six commands give six answers, and the tests read them by position: 0 the step, 1 the banner, 2
// its text, 3 the button, 4 the save status, 5 the write of Probe. A command put anywhere but at
// the end shifts those indexes. The step comes first so that a frame has run before the banner is
// looked up.
const std::string kLook =
    "step 1\n"
    "find " +
    kBanner +
    "\n"
    "get " +
    kBanner +
    "/Message Text text\n"
    "find " +
    kBanner +
    "/NewSaveButton\n"
    "save-status\n"
    "store-set Probe int 1\n";

struct Scratch : tt::testsupport::ScratchFolder {
    Scratch() : ScratchFolder("tt-unsaved") {}
};

// Failure text for the assertions. Stderr is cut to 1500 characters and each answer to 400, so a
// long store dump does not bury the rest.
std::string Shown(const RunnerOutput& r) {
    std::string out = "exit " + std::to_string(r.exitCode) + "\nstderr:\n" + r.err.substr(0, 1500) +
                      "\nanswers:\n";
    for (const json& a : r.answers) out += a.dump().substr(0, 400) + "\n";
    return out;
}

// A save of 200 entries, closed cleanly: several leaf pages of its table.
std::map<std::string, int> MakeSave(const fs::path& file) {
    // Only the int entries are returned. The pad strings are there for bulk: 200 of 200 characters
    // are 40,000 bytes, which spreads the table over several pages.
    std::map<std::string, int> entries;
    std::string commands;
    for (int i = 0; i < 200; ++i) {
        // Keys run from k1000 to k1199, all the same width, so their text order is also their
        // numeric order.
        const std::string key = "k" + std::to_string(1000 + i);
        entries[key] = i;
        commands += "store-set " + key + " int " + std::to_string(i) + "\n";
        commands += "store-set " + key + "pad string " + std::string(200, 'p') + "\n";
    }
    const RunnerOutput r = RunToEnd({"--save", file.string()}, commands + "quit\n");
    EXPECT_EQ(r.exitCode, 0) << Shown(r);
    return entries;
}

// Writes garbage over one page in the middle of the file.
void SpoilPage(const fs::path& file, int page) {
    // Opening with both in and out keeps the existing content; out alone would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 0 here. Page 5 starts at byte 20480, so the junk covers bytes 20500 to
    // 21499 and ends well before the next page at 24576: only one page is hit.
    f.seekp(static_cast<std::streamoff>(page) * 4096 + 20);
    const std::string junk(1000, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST(UnsavedPlay,
     the_banner_says_why_progress_is_not_saved_and_offers_a_new_save_only_for_a_bad_file) {
    Scratch scratch;
    // One way for a save to fail: make prepares the file, and reason is the banner's wording
    // without its closing full stop. limits comes last with a default, so a case that needs no
    // limits leaves it out.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string reason;
        bool offersNewSave;
        RunnerLimits limits = {};
    };
    const Case cases[] = {
        {"a text file", [](auto& f) { std::ofstream(f) << "money=5\n"; },
         "the save file belongs to another program", true},
        {"random bytes", [](auto& f) { std::ofstream(f) << std::string(5000, '\x01'); },
         "the save file is damaged", true},
        {"a save in a read-only folder",
         [](auto& f) {
             // The save has to be made before the folder loses its write permission, because
             // afterwards no file could be created in it.
             MakeSave(f);
             fs::permissions(f.parent_path(), fs::perms(0555));
         },
         "the save file cannot be written",
         false,
         {RLIM_INFINITY, true}},
        {"a new save on a full disk",
         [](auto&) {},
         "the save file cannot be created",
         false,
         {0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the read-only permission and the leftover files of one case
        // away from the others.
        const fs::path folder = scratch.path / c.name;
        fs::create_directory(folder);
        const fs::path file = folder / "save.sqlite";
        c.make(file);
        const RunnerOutput r = RunToEnd({"--save", file.string()}, kLook, c.limits);
        // The checks below index into the answers, so a short list has to stop the test here.
        ASSERT_EQ(r.answers.size(), 6u) << Shown(r);
        EXPECT_EQ(r.answers[1]["active"], true) << "the banner shows from the first frame";
        EXPECT_EQ(r.answers[2]["value"], "Progress is not being saved:\n" + c.reason + ".");
        EXPECT_EQ(r.answers[3]["active"], c.offersNewSave);
        EXPECT_EQ(r.answers[4]["saving"], false);
        EXPECT_EQ(r.answers[4]["notSaving"], c.reason);
        // The button and the status must agree: a new save is offered for the two files with bad
        // content, not where the place itself cannot be written.
        EXPECT_EQ(r.answers[4]["canStartNewSave"], c.offersNewSave);
        EXPECT_EQ(r.answers[5]["saved"], false) << "the value stays in memory";
    }
}

TEST(UnsavedPlay, a_save_in_use_by_another_game_is_shown_without_a_new_save) {
    Scratch scratch;
    const fs::path file = scratch.path / "save.sqlite";
    RunnerProcess first({"--save", file.string()});
    ASSERT_TRUE(first.Send("store-set Held int 1\n"));
    // Waiting for the answer makes sure the first game is up and has handled a command before the
    // second one starts; otherwise either could get the save first.
    ASSERT_TRUE(first.ReadAnswer(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    const RunnerOutput second = RunToEnd({"--save", file.string()}, kLook);
    ASSERT_EQ(second.answers.size(), 6u) << Shown(second);
    EXPECT_EQ(second.answers[2]["value"],
              "Progress is not being saved:\nthe save is in use by another running game.");
    EXPECT_EQ(second.answers[3]["active"], false);
    // The first game must stay open until the second has finished, since its hold on the save is
    // what is being tested.
    first.CloseInput();
    EXPECT_EQ(first.Wait(), 0);
}

TEST(UnsavedPlay, a_good_save_shows_no_banner_and_every_answer_says_saved) {
    Scratch scratch;
    const RunnerOutput r =
        RunToEnd({"--save", (scratch.path / "save.sqlite").string()}, kLook + "store Probe\n");
    // The six answers of kLook plus one for reading Probe back, which kLook's last command has
    // just set.
    ASSERT_EQ(r.answers.size(), 7u) << Shown(r);
    EXPECT_EQ(r.answers[1]["active"], false);
    EXPECT_EQ(r.answers[4]["saving"], true);
    EXPECT_EQ(r.answers[5]["saved"], true);
    EXPECT_EQ(r.answers[6]["saved"], true);
}

TEST(UnsavedPlay, a_disk_that_fills_during_play_brings_the_banner_up) {
    Scratch scratch;
    const fs::path file = scratch.path / "save.sqlite";
    // A first run without a limit creates the save, so the limited run below fails while writing
    // and not while creating the file.
    ASSERT_EQ(RunToEnd({"--save", file.string()}, "store-set A int 1\n").exitCode, 0);
    std::string commands = "step 1\n";
    // 400 values of 200 characters are 80,000 bytes, well past the 48 * 1024 = 49,152 given to the
    // run below.
    for (int i = 0; i < 400; ++i)
        commands += "store-set big" + std::to_string(i) + " string " + std::string(200, 'b') + "\n";
    commands += "step 1\nfind " + kBanner + "\nget " + kBanner + "/Message Text text\n";
    const RunnerOutput r = RunToEnd({"--save", file.string()}, commands, {48 * 1024, false});
    // One step, 400 writes, one step, find and get make 404 answers. Index 400 is therefore the
    // last write (big399), 402 the banner and 403 its text.
    ASSERT_EQ(r.answers.size(), 404u) << Shown(r);
    EXPECT_EQ(r.answers[402]["active"], true);
    // rfind from position 0 tests for a prefix; the detail after the bracket is left open.
    EXPECT_EQ(r.answers[403]["value"].get<std::string>().rfind(
                  "Progress is not being saved:\nthe save file stopped taking writes (", 0),
              0u)
        << r.answers[403];
    EXPECT_EQ(r.answers[400]["ok"], false) << "a write the file refused is not acknowledged";
}

TEST(UnsavedPlay, a_new_save_keeps_the_damaged_file_aside_and_carries_over_every_readable_entry) {
    Scratch scratch;
    const fs::path file = scratch.path / "save.sqlite";
    const std::map<std::string, int> original = MakeSave(file);
    // Guarantees that page 5 exists and has pages after it.
    ASSERT_GE(fs::file_size(file), 10u * 4096);
    SpoilPage(file, 5);
    // Read after the spoiling and before the runner opens the file, as the reference for the copy
    // kept aside.
    const std::string damaged = tt::apptest::ReadWholeFile(file);

    // The button on the banner, as the player presses it.
    const RunnerOutput r = RunToEnd(
        {"--save", file.string()},
        "step 1\nstore-set Session int 7\nstore-set k1000 int 99\nclick " + kBanner +
            "/NewSaveButton\nstep 2\nfind " + kBanner + "\nsave-status\nstore-dump\nlog\n");
    ASSERT_EQ(r.answers.size(), 9u) << Shown(r);
    EXPECT_EQ(r.answers[5]["active"], false) << "the banner is gone";
    EXPECT_EQ(r.answers[6]["saving"], true);
    EXPECT_EQ(r.answers[7]["backend"], "sqlite");

    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(scratch.path))
        if (e.path().filename().string().rfind("save.sqlite.damaged-", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(tt::apptest::ReadWholeFile(aside[0]), damaged) << "kept as it was";
    // The prefix "save.sqlite.damaged-" is 20 characters long, so the rest is the stamp.
    const std::string stamp = aside[0].filename().string().substr(20);
    EXPECT_EQ(stamp.size(), 15u) << stamp;  // YYYYMMDD-HHMMSS

    // A second start opens the new save quietly.
    const RunnerOutput again = RunToEnd({"--save", file.string()}, "store-dump\nlog\n");
    ASSERT_EQ(again.answers.size(), 2u) << Shown(again);
    EXPECT_EQ(again.answers[0]["backend"], "sqlite");
    EXPECT_EQ(again.answers[0]["saving"], true);
    std::map<std::string, int> recovered;
    // The pad entries are strings and would not convert to int, so they are skipped.
    for (const json& e : again.answers[0]["entries"])
        if (e["kind"] == "int") recovered[e["key"]] = e["value"];
    size_t carried = 0;
    for (const auto& [key, value] : original) {
        // Checked with count first, because operator[] would insert a missing key with the value
        // 0.
        if (!recovered.count(key)) continue;
        ++carried;
        // k1000 shows the rule: the file holds 0, the session set 99, and 0 must win.
        EXPECT_EQ(recovered[key], value) << key << ": the file's value, not this session's";
    }
    // One spoiled page of about twenty: most entries come back, from both sides of it.
    EXPECT_GE(carried, original.size() * 3 / 4);
    // With 200 entries, between 150 and 199 must come back. All 200 would mean the junk hit no
    // entry and the test proved nothing.
    EXPECT_LT(carried, original.size()) << "the spoiled page is really lost";
    EXPECT_TRUE(recovered.count("k1000"));
    EXPECT_TRUE(recovered.count("k1199"));
    EXPECT_EQ(recovered["Session"], 7) << "what the session set that the file lacked";
    for (const json& l : again.answers[1]["lines"]) EXPECT_EQ(l["level"], "info") << l;
}

TEST(UnsavedPlay, the_runner_starts_a_new_save_over_a_foreign_file_and_refuses_for_a_good_one) {
    Scratch scratch;
    const fs::path file = scratch.path / "save.sqlite";
    {
        // A valid SQLite database with a table of some other program, unlike the plain text file
        // in the banner test. It is closed before the runner opens it.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INT);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const RunnerOutput r =
        RunToEnd({"--save", file.string()}, "save-new\nstore-set P int 3\nsave-new\n");
    ASSERT_EQ(r.answers.size(), 3u) << Shown(r);
    EXPECT_EQ(r.answers[0]["ok"], true) << r.answers[0];
    EXPECT_EQ(r.answers[0]["saving"], true);
    EXPECT_EQ(r.answers[1]["saved"], true);
    EXPECT_EQ(r.answers[2]["ok"], false);
    EXPECT_EQ(r.answers[2]["error"], "save-new: a new save has already been started");

    // A new process finds the save made above in good order, so the refusal has a different reason
    // from the one within the same session.
    const RunnerOutput good = RunToEnd({"--save", file.string()}, "save-new\n");
    ASSERT_EQ(good.answers.size(), 1u) << Shown(good);
    EXPECT_EQ(good.answers[0]["error"], "save-new: there is no save file to replace");
}

}  // namespace
