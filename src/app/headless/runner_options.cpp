/*
 * Turns the runner's argument words into one set of options or one error message, and builds the
 * text that --help prints. Parsing does no file work: paths are only stored, and main acts on the
 * result, leaving with status 2 when no options come back. The help text joins a fixed option list
 * with the command table from commands.h, so a command added to that table shows up here by
 * itself. The functions share no state and can be called in any order.
 */
#include "app/headless/runner_options.h"

#include <filesystem>

#include "app/headless/command_line.h"
#include "app/headless/commands.h"

namespace tt::headless {

// Reads left to right and returns at the first bad word, so --help followed by an unknown option
// still gives the error. A repeated option that takes a value keeps the last one.
OptionsResult ParseOptions(const std::vector<std::string>& args) {
    RunnerOptions o;
    bool saveGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option and moves i onto it, so the loop does not read it as an
        // option. With --seed 7, i goes from 0 to 1 here and the loop's own step makes it 2. An
        // absent or empty word returns false and leaves i and out untouched.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        auto missing = [&] {
            return OptionsResult{std::nullopt, "option " + a + " needs a value"};
        };
        std::string text;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--components") {
            o.listComponents = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--bot-seconds") {
            if (!value(text)) return missing();
            std::string error;
            auto v = ParseReal(text, 1, 86400, "--bot-seconds (game seconds)", &error);
            if (!v) return {std::nullopt, error};
            o.botSeconds = *v;
            // The options that tune the autopilot also turn it on, so --bot need not be given with
            // them.
            o.bot = true;
        } else if (a == "--bot-trace") {
            o.botTrace = true;
            o.bot = true;
        } else if (a == "--bot-human") {
            o.botHuman = true;
            o.bot = true;
        } else if (a == "--memory-store") {
            o.memoryStore = true;
        } else if (a == "--level") {
            if (!value(o.levelFile)) return missing();
        } else if (a == "--levels") {
            if (!value(o.levelListFile)) return missing();
        } else if (a == "--save") {
            if (!value(o.savePath)) return missing();
            // Records that the option itself was seen, so the conflict check does not depend on
            // what savePath holds by default.
            saveGiven = true;
        } else if (a == "--commands") {
            if (!value(o.commandsFile)) return missing();
        } else if (a == "--step") {
            if (!value(text)) return missing();
            std::string error;
            auto v = ParseReal(text, 1e-4, 1.0, "--step (seconds per frame)", &error);
            if (!v || *v <= 0)
                return {std::nullopt, error.empty() ? "--step must be above 0" : error};
            o.step = static_cast<float>(*v);
        } else if (a == "--seed") {
            if (!value(text)) return missing();
            std::string error;
            auto v = ParseInteger(text, 0, INT64_MAX, "--seed", &error);
            if (!v) return {std::nullopt, error};
            // The lower bound of 0 keeps this cast from wrapping a negative number into a huge
            // seed.
            o.seed = static_cast<uint64_t>(*v);
        } else {
            return {std::nullopt, "unknown option " + Quote(a) + " (see --help)"};
        }
    }
    // Conflicts are checked after the loop so that the order of the options does not matter.
    if (o.bot && !o.commandsFile.empty())
        return {std::nullopt, "--bot plays by itself and reads no --commands"};
    if (saveGiven && o.memoryStore)
        return {std::nullopt, "--save and --memory-store exclude each other"};
    return {o, {}};
}

std::string DefaultLevelsDir() {
#ifdef THUMBTOWN_LEVELS_DIR
    // With the error_code overload, a path that cannot be examined counts as no directory instead
    // of throwing, and the relative fallback is used.
    std::error_code ec;
    if (std::filesystem::is_directory(THUMBTOWN_LEVELS_DIR, ec)) return THUMBTOWN_LEVELS_DIR;
#endif
    return "levels";
}

std::string UsageText() {
    // The defaults and exit statuses below are written by hand, so a change to either must be
    // repeated here.
    std::string s =
        "Usage: thumbtown-headless [options]\n"
        "Runs the game with no window, reading one command per line and answering each\n"
        "with one JSON line on standard output.\n"
        "\n"
        "Options:\n"
        "  --level FILE      level file to load (default: the game level of the level list)\n"
        "  --levels FILE     level list (default: levels/levels.json)\n"
        "  --save PATH       SQLite save file (default: the save file in the data directory)\n"
        "  --memory-store    keep the save store in memory\n"
        "  --commands FILE   read commands from FILE (default: standard input)\n"
        "  --step SECONDS    fixed frame step (default: 1/60)\n"
        "  --seed N          seed of the random generator\n"
        "  --bot             the autopilot plays instead: prints each milestone with its\n"
        "                    game time, then a summary (money, sites, upgrades, tutorial)\n"
        "  --bot-seconds S   play S game seconds at most (default 1800; implies --bot)\n"
        "  --bot-trace       also print each change of what the autopilot does, with where\n"
        "                    the character is (implies --bot)\n"
        "  --bot-human       the autopilot plays at a person's pace: a reaction pause before\n"
        "                    each task and a gentler stick (implies --bot)\n"
        "  --components      list every component type with fields and operations, then exit\n"
        "  --help            this text\n"
        "\n"
        "Commands (lines starting with # and blank lines are skipped; quote names\n"
        "with spaces in double quotes):\n";
    for (const CommandHelp& c : CommandHelpTable()) {
        std::string left = "  " + std::string(c.example);
        // A long example gets a line of its own, so that it can be copied whole.
        if (left.size() >= 40) {
            s += left + "\n";
            left.clear();
        }
        // Only pads, never cuts: left is under 40 characters or was just emptied. A 10-character
        // example makes left 12 long, and 28 spaces are added. A 38-character one reaches 40 with
        // its indent and takes its own line, with the description under it in the same column.
        left.resize(40, ' ');
        s += left + " " + std::string(c.what) + "\n";
    }
    s += "\n"
         "Exit status: 0 after quit or the end of the commands, 2 for bad options or a\n"
         "level that does not load.\n";
    return s;
}

}  // namespace tt::headless
