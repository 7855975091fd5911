// thumbtown-headless: the game with no window, driven by command lines.
//
// Initialisation: options, component registry, store, level.
// Update: one command line at a time, each answered by one JSON line.
// De-initialisation: at quit or the end of the commands.
#include <cstdio>
#include <string>
#include <vector>

#include "app/bot/bot_run.h"
#include "app/headless/commands.h"
#include "app/headless/runner_options.h"
#include "app/headless/session_setup.h"
#include "core/settings.h"

namespace {

constexpr int kExitBadInput = 2;

// Prints `answer` on one line with `lead` as its first key, where a reader
// (or a person) looks first.
void PrintLine(const nlohmann::json& answer, const char* lead) {
    // Replace rather than throw on bytes that are not UTF-8: a field may hold
    // anything the game put there, and the answer must still be one JSON line.
    auto dump = [](const nlohmann::json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    std::string text;
    if (auto first = answer.find(lead); answer.is_object() && first != answer.end()) {
        nlohmann::json rest = answer;
        rest.erase(lead);
        const std::string body = dump(rest);
        text =
            "{" + dump(lead) + ":" + dump(*first) + (body.size() > 2 ? "," + body.substr(1) : "}");
    } else {
        text = dump(answer);
    }
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed per answer: whoever reads it may act on it (or kill us) at once.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tt::headless;
    // The runner is a developer's tool: its scripts press the debug panel's buttons.
    tt::Settings::developerModeForced = true;
    const std::vector<std::string> args(argv + 1, argv + argc);
    OptionsResult parsed = ParseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "thumbtown-headless: %s\n", parsed.error.c_str());
        return kExitBadInput;
    }
    const RunnerOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    RegisterAllTypes();
    if (options.listComponents) {
        for (const nlohmann::json& type : DescribeTypes()) PrintLine(type, "type");
        return 0;
    }

    std::FILE* commands = stdin;
    if (!options.commandsFile.empty()) {
        commands = std::fopen(options.commandsFile.c_str(), "rb");
        if (!commands) {
            std::fprintf(stderr, "thumbtown-headless: cannot read the commands file %s\n",
                         options.commandsFile.c_str());
            return kExitBadInput;
        }
    }

    Session session(options);
    if (std::string error = session.Start(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        if (commands != stdin) std::fclose(commands);
        return kExitBadInput;
    }

    if (options.bot) {
        tt::bot::BotRunOptions bot;
        bot.seconds = options.botSeconds;
        bot.trace = options.botTrace;
        if (options.botHuman) bot.pilot = tt::bot::AutopilotOptions::Human();
        tt::bot::RunBot(session.engine(), bot, stdout);
        return 0;
    }

    CommandRunner runner(session.engine());
    LineReader reader(commands);
    while (!runner.done()) {
        std::optional<CommandLine> line = reader.Next();
        if (!line) break;
        if (std::optional<nlohmann::json> answer = runner.Answer(*line)) PrintLine(*answer, "ok");
    }
    if (commands != stdin) std::fclose(commands);
    return 0;
}
