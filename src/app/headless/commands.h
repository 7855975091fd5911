// The runner's command interpreter: one command line in, one JSON answer out.
// It drives the engine only through the interfaces the window front end uses
// too (input, UI operations, the store), so a bot sees the game a player sees.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless/command_line.h"

namespace tt {
class Engine;
class SceneObject;
class Component;
}  // namespace tt

namespace tt::headless {

struct CommandHelp {
    std::string_view name;
    std::string_view example;  // a complete command line
    std::string_view what;     // one line for --help
};
const std::vector<CommandHelp>& CommandHelpTable();  // every command, in --help order

class CommandRunner {
public:
    explicit CommandRunner(Engine& engine) : engine_(engine) {}

    // The answer to one line: {"ok":true,...} or {"ok":false,"error":"..."};
    // nothing for blank lines and # comments.
    std::optional<nlohmann::json> Answer(const CommandLine& line);
    bool done() const { return done_; }  // quit was asked, by a command or by the game

private:
    using Words = std::vector<std::string>;
    nlohmann::json Dispatch(const std::string& name, WordCursor& cursor);

    nlohmann::json Step(WordCursor& c);
    nlohmann::json Run(WordCursor& c);
    nlohmann::json Joystick(WordCursor& c);
    nlohmann::json Key(WordCursor& c);
    nlohmann::json Touch(WordCursor& c);
    nlohmann::json Button(WordCursor& c, const std::string& command, std::string_view operation);
    nlohmann::json Get(WordCursor& c);
    nlohmann::json Set(WordCursor& c);
    nlohmann::json Children(WordCursor& c);
    nlohmann::json Find(WordCursor& c);
    nlohmann::json Store(WordCursor& c);
    nlohmann::json StoreSet(WordCursor& c);
    nlohmann::json StoreDump(WordCursor& c);
    nlohmann::json SaveStatus(WordCursor& c);
    nlohmann::json SaveNew(WordCursor& c);
    nlohmann::json Log(WordCursor& c);
    nlohmann::json Events(WordCursor& c);
    nlohmann::json Time(WordCursor& c);
    nlohmann::json Stats(WordCursor& c);
    nlohmann::json Routines(WordCursor& c);
    nlohmann::json Tweens(WordCursor& c);
    nlohmann::json Help(WordCursor& c);
    nlohmann::json Quit(WordCursor& c);

    // Takes exactly `count` words (after the command) or says what is missing or extra.
    bool TakeWords(WordCursor& c, std::string_view command, std::vector<std::string_view> names,
                   Words& out, nlohmann::json& error);
    SceneObject* Resolve(const std::string& path, std::string* error) const;
    // PATH of routines and tweens: "/" is the whole scene (out: null), else Resolve.
    bool ResolveSubtree(const std::string& path, SceneObject*& out, std::string* error) const;
    Component* ResolveComponent(const std::string& path, const std::string& type,
                                std::string* error) const;
    nlohmann::json FrameReport(int64_t frames) const;

    Engine& engine_;
    bool done_ = false;
};

nlohmann::json Failure(std::string message);  // {"ok":false,"error":message}

}  // namespace tt::headless
