// The headless runner as its users see it: a process that reads command lines
// and answers each with one JSON line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each test starts the built headless binary as a child process, feeds it a script on standard
// input, and judges it by its exit status, its standard error and the JSON answers parsed from
// standard output. RunRunner does the starting and collecting, and RunSession wraps it with the
// small fixture level and an in-memory store. Answers come back in the order of the commands, so
// tests pair the two by index and assert the count before they index. Tests that need progress to
// outlast one process pass the same --save path to two runs.
const std::string kRunner = THUMBTOWN_BINARY_DIR "/src/app/thumbtown-headless";
const std::string kFixtures = THUMBTOWN_SOURCE_DIR "/tests/app/fixtures";
const std::string kLevel = kFixtures + "/tiny_level.json";

// What one finished child left behind. A normal exit gives its own status in exitCode, a death by
// signal gives 128 plus the signal number, and 127 can also mean that execv failed. There is one
// entry in answers for each line of out, valid JSON or not, so its size counts lines.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<json> answers;  // stdout, one parsed line each
};

// A file that cannot be opened gives an empty string, not an error, so a child that failed before
// it opened its output files shows up as a run with empty streams. Binary mode keeps control bytes
// in the answers as they were written.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of this test's own; each call gives a fresh one.
fs::path ScratchDir() {
    // The counter is shared by the whole process and not reset per test, so two calls in one test
    // get different folders. The process id keeps parallel runs of the test binary apart. The test
    // name comes from the running test, so this must be called from inside one.
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / ("thumbtown-runner-" + std::to_string(::getpid())) /
                   (std::string(info->name()) + "-" + std::to_string(++counter));
    // Process ids are reused, so a folder of the same name may be left from an earlier run; its
    // old files must not leak into this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the runner with `args`, feeding `input` on standard input. Output goes
// through files, so a large answer can never block the child on a full pipe.
RunResult RunRunner(const std::vector<std::string>& args, const std::string& input,
                    rlim_t fileSizeLimit = RLIM_INFINITY) {
    const fs::path dir = ScratchDir();
    const fs::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(in, std::ios::binary) << input;

    // execv takes raw pointers, so argvText must be complete before the addresses of its strings
    // are taken: growing it afterwards could move the strings and leave argv dangling. The list
    // starts with the program itself, by convention, and ends with a null pointer, by which execv
    // finds its end.
    std::vector<std::string> argvText = {kRunner};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The arguments and paths are built before the fork, so the child has only system calls to
    // make before it becomes the runner.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fin = ::open(in.c_str(), O_RDONLY);
        const int fout = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int ferr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fin, 0);
        ::dup2(fout, 1);
        ::dup2(ferr, 2);
        // Soft and hard limit are both set, and they stay in force across execv. They hold for
        // each file the child writes, its captured stdout and stderr included, so a test that
        // passes a small limit must also keep its answers short.
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::chdir(dir.c_str());  // a stray default save file lands in scratch space
        ::execv(kRunner.c_str(), argv.data());
        ::_exit(127);
    }
    RunResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal is reported the way a shell does it: SIGSEGV, 11, becomes 139, which cannot be
    // mistaken for the 0 or 2 the tests expect.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The outputs are read only after waitpid has returned, when the child can write no more.
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    // The newline after the last answer makes no extra entry, but a blank line between answers
    // would count as one, so the size checks in the tests also catch stray output.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        r.answers.push_back(json::parse(line, nullptr, false));  // discarded when not JSON
    return r;
}

// The in-memory store gives each session an empty start and leaves nothing for the next one. The
// runner refuses --memory-store together with --save, so a test that needs a save file calls
// RunRunner itself.
RunResult RunSession(const std::string& commands, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--level", kLevel, "--memory-store"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunRunner(args, commands);
}

// Text for assertion messages. Each stream is cut to its first 2000 bytes, because a session can
// answer with very long output.
std::string Errors(const RunResult& r) {
    return "stderr:\n" + r.err.substr(0, 2000) + "\nstdout:\n" + r.out.substr(0, 2000);
}

}  // namespace

TEST(Runner, help_lists_every_command_with_an_example) {
    RunResult r = RunRunner({"--help"}, "");
    EXPECT_EQ(r.exitCode, 0);
    // An entry that ends in a space fixes only the command word and leaves its arguments open; the
    // others fix the arguments shown as well.
    for (const char* example : {"step 60",
                                "run 2.5",
                                "joystick 0 1",
                                "key space",
                                "touch 120 640",
                                "press ",
                                "release ",
                                "click ",
                                "get ",
                                "set ",
                                "children ",
                                "find ",
                                "store moneyCount",
                                "store-dump",
                                "save-status",
                                "save-new",
                                "log 20",
                                "events",
                                "time",
                                "stats",
                                "routines Player",
                                "tweens Canvas",
                                "quit"}) {
        // The newline and two spaces tie the match to the start of an example line. Without them
        // "get " would also be found inside a word such as "target ".
        EXPECT_NE(r.out.find("\n  " + std::string(example)), std::string::npos) << example;
    }
}

// Each example of --help, as printed, on the default level: every one works.
// The save is another program's file, so that save-new has one to replace.
TEST(Runner, every_help_example_works_on_the_default_level) {
    const RunResult help = RunRunner({"--help"}, "");
    std::istringstream lines(help.out);
    std::string commands;
    bool inCommands = false;
    size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        // Comparing rfind at position 0 with 0 is a test for a prefix. Indented lines above the
        // "Commands" heading are passed over, so they are not sent as commands.
        if (line.rfind("Commands", 0) == 0) inCommands = true;
        // Example lines are indented by two; a description on a line of its own, by more.
        if (!inCommands || line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
        // The example is what comes before the column of descriptions.
        const size_t gap = line.find("  ", 2);
        // For "  step 60   text" the search from index 2 finds the gap at 9, and substr(2, 7)
        // gives "step 60". With no description gap is npos, and the rest of the line is taken. An
        // example can therefore not hold two spaces in a row itself.
        commands += line.substr(2, gap - 2) + "\n";
        ++count;
    }
    // If the scan above matched nothing, zero commands would get zero answers and the test would
    // pass without trying anything.
    ASSERT_GE(count, 20u) << help.out;
    // A folder of its own: save-new leaves the old file beside it under a dated
    // name, and a shared one would be swept by another run of the tests.
    const fs::path folder = ScratchDir();
    const std::string scratch = (folder / "help-examples-save.sqlite").string();
    { std::ofstream(scratch) << "not a save\n"; }
    RunResult r = RunRunner({"--save", scratch}, commands);
    EXPECT_EQ(r.exitCode, 0) << Errors(r);
    // Nothing after a quit is answered, so this equality also requires quit to be the last example
    // in the help text.
    ASSERT_EQ(r.answers.size(), count) << commands << Errors(r);
    // Reads the commands again in step with the answers, so that a failure names the example it
    // belongs to.
    std::istringstream sent(commands);
    for (const json& answer : r.answers) {
        std::string line;
        std::getline(sent, line);
        EXPECT_EQ(answer.value("ok", false), true) << line << " -> " << answer.dump();
    }
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(Runner, bad_options_and_broken_levels_exit_with_status_2_and_a_message) {
    const std::string broken = kFixtures + "/broken_level.json";
    // Each case pairs the arguments with a part of the message expected on standard error. The
    // --step values cover not-a-number, zero, a value that is too large and one beyond the range
    // of a double; the --seed values cover a negative number and trailing text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--level"}, "--level needs a value"},
        {{"--step", "nan"}, "--step"},
        {{"--step", "0"}, "--step"},
        {{"--step", "5"}, "--step"},
        {{"--step", "1e999"}, "--step"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "12x"}, "--seed"},
        {{"--save", "a.sqlite", "--memory-store"}, "exclude each other"},
        {{"--memory-store", "--commands", "/no/such/commands.txt"}, "/no/such/commands.txt"},
        {{"--memory-store", "--level", "/no/such/level.json"}, "/no/such/level.json"},
        {{"--memory-store", "--level", broken}, "broken_level.json"},
        {{"--memory-store", "--levels", "/no/such/levels.json"}, "/no/such/levels.json"},
    };
    for (const auto& [args, message] : cases) {
        // The command is there to catch a runner that starts in spite of the bad option: it would
        // answer, and the check for empty output below would fail.
        RunResult r = RunRunner(args, "time\n");
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown << Errors(r);
        EXPECT_NE(r.err.find(message), std::string::npos) << shown << Errors(r);
        EXPECT_TRUE(r.out.empty()) << shown << Errors(r);
    }
}

TEST(Runner, components_lists_each_registered_type_as_one_json_line) {
    RunResult r = RunRunner({"--components"}, "");
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    ASSERT_FALSE(r.answers.empty());
    bool sawButton = false;
    for (const json& type : r.answers) {
        ASSERT_TRUE(type.is_object()) << type;
        ASSERT_TRUE(type["type"].is_string()) << type;
        ASSERT_TRUE(type["fields"].is_array()) << type;
        ASSERT_TRUE(type["operations"].is_array()) << type;
        for (const json& field : type["fields"]) {
            EXPECT_TRUE(field["name"].is_string()) << type["type"];
            EXPECT_TRUE(field["kind"].is_string()) << type["type"];
        }
        // Button serves as the known sample. Its operations may come in any order and may include
        // more than these three, and the flag makes the test fail if the type is not listed at
        // all.
        if (type["type"] == "Button") {
            sawButton = true;
            std::vector<std::string> ops;
            for (const json& op : type["operations"]) ops.push_back(op["name"]);
            for (const char* op : {"Press", "Release", "Click"})
                EXPECT_NE(std::find(ops.begin(), ops.end(), op), ops.end()) << op;
        }
    }
    EXPECT_TRUE(sawButton);
}

TEST(Runner, a_short_session_answers_each_command_with_one_json_line) {
    RunResult r = RunSession(
        "# comments and blank lines get no answer\n"
        "\n"
        "time\n"
        "step 3\n"
        "run 0.5\n"
        "find Island/Dock\n"
        "find \"Island/Hidden Shed\"\n"
        "find Island/Nowhere\n"
        "children Island\n"
        "children /\n"
        "get Canvas/Label Text text\n"
        "set Canvas/Label Text fontSize 52.5\n"
        "get Canvas/Label Text *\n"
        "click \"Canvas/Show Shed\"\n"
        "find \"Island/Hidden Shed\"\n"
        "store-set Coins int 42\n"
        "store Coins\n"
        "store-set Name string \"Ada  Lovelace\"\n"
        "store Missing\n"
        "store-dump\n"
        "stats\n"
        "log\n"
        "events\n"
        "quit\n"
        "time\n");
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    // Of the 25 lines sent, the comment and the blank line get no answer and the time after quit
    // is not read, which leaves 22: a[0] is the first time and a[21] is quit. A command inserted
    // above shifts the indexes below it.
    ASSERT_EQ(r.answers.size(), 22u) << Errors(r);
    // This includes the lookups of Island/Nowhere and Missing: a thing that is not there is an ok
    // answer with exists false, not an error.
    for (const json& a : r.answers) EXPECT_EQ(a["ok"], true) << a;
    const auto& a = r.answers;

    EXPECT_EQ(a[0]["frame"], 0);
    EXPECT_EQ(a[0]["time"], 0.0);
    EXPECT_EQ(a[1]["frames"], 3);
    EXPECT_EQ(a[1]["frame"], 3);
    EXPECT_EQ(a[2]["frames"], 30);  // half a second of 1/60 s frames
    // 3 stepped frames and 30 run frames make 33, and 33/60 is 0.55 s. The tolerance allows for
    // rounding in the summed frame times.
    EXPECT_NEAR(a[2]["time"].get<double>(), 0.55, 1e-5);

    EXPECT_EQ(a[3]["exists"], true);
    EXPECT_EQ(a[3]["position"], json({1.0, 0.0, 7.0}));  // the island moves its dock
    EXPECT_EQ(a[4]["exists"], true);
    EXPECT_EQ(a[4]["active"], false);
    EXPECT_EQ(a[5]["exists"], false);
    EXPECT_NE(a[5]["why"].get<std::string>().find("'Nowhere'"), std::string::npos);

    const json& children = a[6]["children"];
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]["name"], "Dock");
    EXPECT_EQ(children[0]["active"], true);
    EXPECT_EQ(children[1]["name"], "Hidden Shed");
    EXPECT_EQ(children[1]["active"], false);
    // The path "/" stands for the level itself, so its children are the root objects, Island and
    // Canvas.
    EXPECT_EQ(a[7]["children"].size(), 2u);
    EXPECT_EQ(a[7]["children"][1]["components"], json({"Canvas"}));

    EXPECT_EQ(a[8]["value"], "Hello");
    // 52.5 has an exact binary form, so it can be compared for equality even after being stored as
    // a float.
    EXPECT_EQ(a[9]["value"], 52.5);
    EXPECT_EQ(a[10]["value"]["fontSize"], 52.5);
    EXPECT_EQ(a[10]["value"]["text"], "Hello");
    EXPECT_EQ(a[12]["active"], true);  // the click ran the button's action list

    EXPECT_EQ(a[13]["value"], 42);
    EXPECT_EQ(a[14]["kind"], "int");
    EXPECT_EQ(a[14]["value"], 42);
    // Both spaces survive, because quoted text is taken as one word and not split.
    EXPECT_EQ(a[15]["value"], "Ada  Lovelace");
    EXPECT_EQ(a[16]["exists"], false);
    EXPECT_EQ(a[17]["backend"], "memory");
    // Only Coins and Name: asking for Missing did not create an entry for it.
    EXPECT_EQ(a[17]["entries"].size(), 2u);

    // The eight are Island, Dock, Hidden Shed, Canvas, Label Text, Show Shed, Locked and Buy. An
    // object added to the fixture changes this number.
    EXPECT_EQ(a[18]["objects"], 8);
    EXPECT_TRUE(a[18]["routines"].is_number());
    EXPECT_TRUE(a[18]["tweens"].is_number());
    EXPECT_TRUE(a[19]["lines"].is_array());
    EXPECT_TRUE(a[20]["events"].is_array());
    EXPECT_EQ(a[21]["quit"], true);  // and the time after it is never read
}

TEST(Runner, the_level_list_starts_the_game_level_at_entry_1) {
    // No --level is given, so the runner has to choose from the list, and finding Island/Dock
    // shows which level it took.
    RunResult r =
        RunRunner({"--levels", kFixtures + "/levels.json", "--memory-store"}, "find Island/Dock\n");
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    ASSERT_EQ(r.answers.size(), 1u) << Errors(r);
    EXPECT_EQ(r.answers[0]["exists"], true);
}

TEST(Runner, a_level_change_asked_for_by_the_game_loads_through_the_level_list) {
    RunResult r = RunRunner({"--levels", kFixtures + "/levels.json", "--level",
                             kFixtures + "/handover_splash.json", "--memory-store"},
                            "find Island\nrun 2\nfind Island/Dock\nstats\n");
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    ASSERT_EQ(r.answers.size(), 4u) << Errors(r);
    // The splash level has no Island, so the dock found after two seconds of play can only come
    // from the level that replaced it.
    EXPECT_EQ(r.answers[0]["exists"], false);
    EXPECT_EQ(r.answers[2]["exists"], true);
    EXPECT_EQ(r.answers[3]["level"], 1);
}

TEST(Runner, without_options_it_plays_the_game_level) {
    RunResult r = RunRunner({"--memory-store"}, "step 2\nstats\n");
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    ASSERT_EQ(r.answers.size(), 2u) << Errors(r);
    EXPECT_EQ(r.answers[1]["level"], 1);
    // Only a lower bound, so that edits to the real game level do not break this test.
    EXPECT_GT(r.answers[1]["objects"].get<int>(), 0);
}

TEST(Runner, malformed_commands_get_an_error_that_says_what_and_the_run_goes_on) {
    // Each case is a line and a part of the error it must get. Columns count from 1: in find
    // "Island the quote is the sixth character. The line with a zero byte is built with its
    // length, 8, because a plain C string would end after "step ".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump 3", "unknown command 'jump'"},
        {"step", "step needs N"},
        {"step -1", "step frames must be from 0"},
        {"step 1.5", "whole number"},
        {"step 99999999999999999999", "step frames must be from 0"},
        {"step 3 4", "extra words"},
        {"run nan", "finite"},
        {"run inf", "finite"},
        {"run -2", "finite"},
        {"run 1e999", "finite"},
        {"run 5000000", "from 0 to"},
        {"run 0x10", "must be a number"},
        {"joystick 2 0", "joystick X"},
        {"joystick 0", "joystick needs Y"},
        {"joystick 0 nan", "joystick Y"},
        {"touch 1e300 5", "touch X"},
        {"key", "key needs NAME"},
        {"key no_such_key", "unknown key 'no_such_key'"},
        {"click Nowhere", "no root object named 'Nowhere'"},
        {"click Island/Dock", "has no Button"},
        {"press Island//Dock", "empty name"},
        {"release /", "names at least one object"},
        {"get Island Mover speed", "has no component 'Mover'"},
        {"get Island", "get needs COMPONENT"},
        {"get Canvas/Label Text nope", "Text has no field"},
        {"set Canvas/Label Text fontSize \"big\"", "expected a number"},
        {"set \"Canvas/Show Shed\" Button onClick [{\"target\":\"Nowhere\"}]", "Nowhere"},
        {"click Canvas/Locked/Buy", "not interactable (canvas group on 'Canvas/Locked'"},
        {"set Island Mover speed", "needs a JSON value"},
        {"set Island Mover speed {oops", "is not a JSON value"},
        {"set Island Mover speed " + std::string(100, '['), "nests deeper"},
        {"find \"Island", "quote opened at column 6 is never closed"},
        {"find \"Island\"x", "followed by more text"},
        {"store", "store needs KEY"},
        {"store-set K int 1.5", "whole number"},
        {"store-set K int 99999999999", "must be from"},
        {"store-set K float nan", "finite"},
        {"store-set K blob 1", "kind must be int, float or string"},
        {"store-set \"\" int 1", "KEY that is not empty"},
        {"log -1", "log count must be from 0"},
        {"log 1 2", "at most one count"},
        {"time now", "extra words"},
        {"quit now", "extra words"},
        {std::string("step \0 3", 8), "control byte 0x00 at column 6"},
        {"\xff\xfe garbage", "byte 0xff at column 1 is not UTF-8"},
        {"step 3\xc3", "not UTF-8"},
        {"\x1b[31m red", "control byte 0x1b"},
        {std::string(70000, 'a'), "70000 bytes long"},
    };
    // A time command follows each bad line. One session runs them all, so answer 2i is the refusal
    // of case i and answer 2i+1 shows the state right after it.
    std::string input;
    for (const auto& [line, message] : cases) input += line + "\ntime\n";
    RunResult r = RunSession(input);
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    ASSERT_EQ(r.answers.size(), 2 * cases.size()) << Errors(r);
    for (size_t i = 0; i < cases.size(); ++i) {
        const json& error = r.answers[2 * i];
        const json& time = r.answers[2 * i + 1];
        // One case is 70000 bytes long, so failure messages show only the start of a line.
        const std::string shown = cases[i].first.substr(0, 40);
        EXPECT_EQ(error["ok"], false) << shown;
        // A missing error field reads as an empty string here, which fails the search instead of
        // throwing.
        EXPECT_NE(error.value("error", "").find(cases[i].second), std::string::npos)
            << shown << " answered " << error;
        EXPECT_EQ(time["ok"], true) << shown;
        EXPECT_EQ(time["frame"], 0) << shown << ": a refused command ran frames";
    }
}

TEST(Runner, random_command_lines_never_stop_the_run) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw differently in another one.
    std::mt19937 rng(20240601);
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    };
    // Gives 1 to maxLength random bytes, never an empty string, so line[0] below is valid. Line
    // ends are drawn again: a newline would split one line into two and upset the count of
    // answers.
    auto bytes = [&](size_t maxLength) {
        std::string s;
        const size_t n = std::uniform_int_distribution<size_t>(1, maxLength)(rng);
        while (s.size() < n) {
            const char c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
            if (c != '\n' && c != '\r') s.push_back(c);
        }
        return s;
    };
    // Real commands, misspelt ones and broken text. The word quit is left out and must stay out,
    // since it would end the session before the remaining lines are answered.
    const std::vector<std::string> commands = {
        "step",   "run",    "joystick", "key",  "touch",    "press",     "release",    "click",
        "get",    "set",    "children", "find", "store",    "store-set", "store-dump", "log",
        "events", "time",   "stats",    "help", "Step",     "stepp",     "\"step\"",   "-",
        "\"",     "store-", "{}",       "é",    "\xe2\x82", "run\t"};
    // Among the numbers are 4294967296, one more than 32 unsigned bits hold, 1e-320, below the
    // normal range of a double, and a whole number too large for 64 bits.
    const std::vector<std::string> words = {"0",          "1",           "-1",
                                            "0.5",        "nan",         "-nan",
                                            "inf",        "-inf",        "1e308",
                                            "1e-320",     "4294967296",  "99999999999999999999",
                                            "Island",     "Island/Dock", "\"Island/Hidden Shed\"",
                                            "/",          "//",          "#templates/X",
                                            "\"",         "\"\"",        "\\",
                                            "{",          "[1,2]",       "null",
                                            "{\"a\":1}",  "int",         "float",
                                            "string",     "Button",      "Canvas",
                                            "Text",       "text",        "a.b.c",
                                            "list.99999", "#",           "\t"};
    std::string input;
    size_t lines = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        // About 3 lines in 10 are raw bytes. The others are a command with up to five words, of
        // which about one in ten is raw bytes too.
        if (std::uniform_int_distribution<int>(0, 9)(rng) < 3) {
            line = bytes(300);
            // Comments and blank lines get no answer, so a first byte that could start either is
            // replaced to keep one answer for each line.
            if (line[0] == '#' || line[0] == ' ' || line[0] == '\t') line[0] = 'x';
        } else {
            line = pick(commands);
            const int n = std::uniform_int_distribution<int>(0, 5)(rng);
            for (int k = 0; k < n; ++k)
                line += " " + (std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? bytes(12)
                                                                                  : pick(words));
        }
        input += line + "\n";
        ++lines;
    }
    // A plain command at the end shows that the runner still works after everything before it, and
    // makes 3001 answers in all.
    input += "time\n";
    RunResult r = RunSession(input);
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    ASSERT_EQ(r.answers.size(), lines + 1) << "each line gets exactly one answer";
    for (const json& a : r.answers) {
        ASSERT_TRUE(a["ok"].is_boolean()) << a;
        if (a["ok"] == false) {
            ASSERT_TRUE(a["error"].is_string()) << a;
            EXPECT_FALSE(a["error"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(r.answers.back()["ok"], true);
    EXPECT_TRUE(r.answers.back()["frame"].is_number());
}

TEST(Runner, a_store_write_is_in_the_save_file_once_it_is_answered) {
    // Each run has a scratch folder of its own as working directory, so the save needs one path
    // fixed here for both runs to meet at the same file.
    const fs::path save = ScratchDir() / "save.sqlite";
    const std::vector<std::string> args = {"--level", kLevel, "--save", save.string()};
    RunResult first = RunRunner(args, "store-set Money int 250\nstore-set Tag string a b\n");
    ASSERT_EQ(first.exitCode, 0) << Errors(first);
    ASSERT_EQ(first.answers.size(), 2u) << Errors(first);
    EXPECT_EQ(first.answers[0]["ok"], true);

    // This is a new process that shares no memory with the first, so the values can only come from
    // the file.
    RunResult second = RunRunner(args, "store Money\nstore Tag\nstore-dump\n");
    ASSERT_EQ(second.answers.size(), 3u) << Errors(second);
    EXPECT_EQ(second.answers[0]["value"], 250);
    // The string was sent without quotes: the words after the kind are kept together as one value.
    EXPECT_EQ(second.answers[1]["value"], "a b");
    // Shows that the save was opened as a file and not replaced by the in-memory store.
    EXPECT_EQ(second.answers[2]["backend"], "sqlite");
}

TEST(Runner, a_store_write_that_does_not_reach_the_disk_is_not_acknowledged) {
    const fs::path save = ScratchDir() / "save.sqlite";
    const std::vector<std::string> args = {"--level", kLevel, "--save", save.string()};
    // This run has no size limit and creates the save, so the limited run below opens an existing
    // one.
    ASSERT_EQ(RunRunner(args, "store-set Small int 1\n").exitCode, 0);

    // A full disk, as a file size limit: the store opens (its shared-memory file
    // is 32 KiB) but the journal cannot take a 40 kB value.
    const std::string big(40000, 'x');
    // The limit is 40960 bytes. That is above the 32768 of the shared-memory file but only 960
    // more than the value itself, too little for what the journal adds around it. A change to
    // either number must keep this balance.
    RunResult r = RunRunner(args, "store-set Big string " + big + "\nstore-set Small int 2\ntime\n",
                            40 * 1024);
    // By default a write past the file size limit kills a process with SIGXFSZ, so a status of 0
    // also shows that the runner outlives the failed write.
    ASSERT_EQ(r.exitCode, 0) << Errors(r);
    ASSERT_EQ(r.answers.size(), 3u) << Errors(r);
    // Only the large write has to be refused. The answer to the small one after it is left open,
    // and the time command shows that the session goes on.
    EXPECT_EQ(r.answers[0]["ok"], false) << r.answers[0];
    EXPECT_NE(r.answers[0].value("error", "").find("was not saved"), std::string::npos);
    EXPECT_EQ(r.answers[2]["ok"], true);
}
