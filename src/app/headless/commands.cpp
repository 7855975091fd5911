/*
 * Answers text commands that drive and inspect a running game, one JSON object per command. Answer
 * checks the line, takes its first word and hands the cursor to Dispatch, which picks the handler;
 * the handler takes its own arguments, acts on the engine and returns either a result with "ok"
 * true or a Failure. Objects, components and fields are reached by path and by name through
 * reflection. The handlers share the engine and the done_ flag, which is set by the quit command
 * or when the game itself asks to quit.
 */
#include "app/headless/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "level/field_json.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"

namespace tt::headless {

using nlohmann::json;

namespace {

constexpr int64_t kMaxStepFrames = 100'000'000;
constexpr double kMaxRunSeconds = 1'000'000;
constexpr double kMaxScreenCoordinate = 1'000'000;
constexpr int kMaxJsonDepth = 64;

// Help lists the commands in this order, and ExampleOf takes the examples for error messages from
// here. Dispatch has its own chain of names, so a new command needs an entry in both places.
const std::vector<CommandHelp> kCommands = {
    {"step", "step 60", "run N frames at the fixed step"},
    {"run", "run 2.5", "run S seconds of game time in fixed frames"},
    {"joystick", "joystick 0 1", "hold the joystick at X Y (each -1..1; 0 0 lets go)"},
    {"key", "key space", "press a key; it is down during the next frame"},
    {"touch", "touch 120 640", "touch the screen at X Y pixels (pressed next frame)"},
    // Every example works as it stands on the default level.
    {"press", "press Canvas/CharacterChoice/Buttons/FarmerButton",
     "press a UI button by object path"},
    {"release", "release Canvas/CharacterChoice/Buttons/FarmerButton", "release a UI button"},
    {"click", "click Canvas/CharacterChoice/Buttons/FarmerButton",
     "click a UI button (press and release)"},
    {"get", "get Player PlayerMovement gravity", "read a component field (a.b, list.0; * for all)"},
    {"set", "set Player PlayerMovement gravity -20", "write a component field from JSON"},
    {"children", "children Player", "list an object's children (/ lists the roots)"},
    {"find", "find Player/Looks", "tell whether an object exists, is active, and where"},
    {"store", "store moneyCount", "read one key of the save store"},
    {"store-set", "store-set moneyCount int 250", "write one key (int, float or string)"},
    {"store-dump", "store-dump", "every key of the save store"},
    {"save-status", "save-status", "whether what the game sets reaches the save file, and why not"},
    {"save-new", "save-new",
     "replace a damaged or foreign save file by a new save with what could be read from it"},
    {"log", "log 20", "log lines since start, or the last N"},
    {"events", "events", "device and SDK calls recorded so far, or the last N"},
    {"time", "time", "frame, game time, real time, time scale"},
    {"stats", "stats", "objects, components, live routines, live tweens, kept storage"},
    {"routines", "routines Player",
     "running routines of the components in a subtree: wait, time left, age (/ for all)"},
    {"tweens", "tweens Canvas",
     "live tweens on a subtree: kind, elapsed, duration, delay, ease, action (/ for all)"},
    {"help", "help", "the command list"},
    {"quit", "quit", "end the run"},
};

// Falls back to the command name itself when the table has no entry, so an error message still has
// something to show.
std::string ExampleOf(std::string_view command) {
    for (const CommandHelp& c : kCommands)
        if (c.name == command) return std::string(c.example);
    return std::string(command);
}

json Vec3Json(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// Whether the value under `key` is in a save file, not only in memory.
bool InSaveFile(const KeyValueStore& store, const std::string& key) {
    // All three must hold: a backend other than memory, a key whose write went through, and a key
    // that exists now.
    return std::string_view(store.backendName()) != "memory" && store.IsWritten(key) &&
           store.HasKey(key);
}

// There are three outcomes. A reason from the store gives "saving" false with that reason. No
// reason on the memory backend gives "saving" false with the fixed text. No reason on another
// backend gives "saving" true and no "notSaving" at all.
json SaveStatusJson(const KeyValueStore& store) {
    const std::string why = store.NotSavingReason();
    const bool intended = std::string_view(store.backendName()) == "memory" && why.empty();
    json j = {{"saving", why.empty() && !intended}, {"canStartNewSave", store.CanStartNewSave()}};
    if (!why.empty()) j["notSaving"] = why;
    if (intended) j["notSaving"] = "the game runs with an in-memory store";
    return j;
}

json EntryJson(const StoreEntry& e) {
    json j = {{"key", e.key}, {"kind", StoreKindName(e.kind)}};
    switch (e.kind) {
        case StoreKind::Int:
            j["value"] = e.intValue;
            break;
        case StoreKind::Float:
            j["value"] = e.floatValue;
            break;
        case StoreKind::String:
            j["value"] = e.stringValue;
            break;
    }
    return j;
}

json ComponentNames(const SceneObject& o) {
    json names = json::array();
    for (const auto& c : o.components()) names.push_back(c->typeName());
    return names;
}

// Deeply nested JSON is refused before parsing: nothing a field holds nests
// this far, and it keeps recursive readers of the value off the stack limit.
bool NestsTooDeep(std::string_view text) {
    // Counts brackets outside strings only, so "[[[" inside a quoted value adds nothing. After a
    // backslash the next character is skipped, which keeps \" from ending the string. Sixty-four
    // open brackets pass and the sixty-fifth is refused. Unbalanced brackets are left for the
    // parser to report.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The "last N" argument of log and events.
bool TakeCount(WordCursor& c, std::string_view command, size_t available, size_t& first,
               json& error) {
    // Without a count `first` stays 0, which means everything. With 50 entries, a count of 20
    // gives first = 30, while a count of 80 gives 0 rather than wrapping below zero. `error` is
    // filled only when the result is false.
    first = 0;
    std::string word, why;
    if (!c.Next(word, &why)) {
        if (!why.empty()) error = Failure(std::string(command) + ": " + why);
        return why.empty();
    }
    auto n = ParseInteger(word, 0, INT32_MAX, std::string(command) + " count", &why);
    if (!n) {
        error = Failure(why);
        return false;
    }
    if (!c.AtEnd()) {
        error = Failure(std::string(command) +
                        " takes at most one count (example: " + ExampleOf(command) + ")");
        return false;
    }
    first = available > static_cast<size_t>(*n) ? available - static_cast<size_t>(*n) : 0;
    return true;
}

// True only for a field that exists, is a boolean and holds false. A field that cannot be read or
// has another type does not count as false, so it never blocks a button.
bool FieldIsFalse(Component& c, std::string_view field) {
    std::optional<json> v = ReadFieldJson(c, field);
    return v && v->is_boolean() && !v->get<bool>();
}

// Why a player could not press this button now, or empty when they could. Read
// through the reflected fields, so the runner needs no UI header: the button's
// own flag, then the canvas groups above it up to one that ignores its parents.
std::string InteractionBlocker(SceneObject& object, Component& button) {
    if (FieldIsFalse(button, "interactable")) return "its interactable flag is off";
    // The walk starts at the button's own object. A disabled group is passed over together with
    // its ignoreParentGroups flag. An enabled group is tested for being off before that flag is
    // read, so a group that ignores its parents can still block the button itself.
    for (SceneObject* o = &object; o; o = o->parent()) {
        Component* group = o->GetComponentByTypeName("CanvasGroup");
        if (!group || !group->enabled()) continue;
        if (FieldIsFalse(*group, "interactable"))
            return "canvas group on " + Quote(o->path()) + " is off";
        if (std::optional<json> ignore = ReadFieldJson(*group, "ignoreParentGroups");
            ignore && ignore->is_boolean() && ignore->get<bool>())
            break;
    }
    return {};
}

bool InSubtree(const SceneObject& object, const SceneObject* root) {
    // The root counts as part of its own subtree. The test for a null root comes last and makes
    // every object match, which is how "/" selects the whole scene.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == root) return true;
    return !root;
}

// Every object of the subtree under `root` (all roots when null), parents first.
template <class Fn>
void WalkSubtree(const Scene& scene, SceneObject* root, Fn&& fn) {
    // Uses its own stack instead of recursion, so a deep hierarchy does not use up the call stack.
    // Roots and children are pushed in reverse and therefore popped in their listed order. An
    // object's children are read after `fn` returns, so `fn` must leave the object alive.
    std::vector<SceneObject*> stack;
    if (root) {
        stack.push_back(root);
    } else {
        for (auto it = scene.roots().rbegin(); it != scene.roots().rend(); ++it)
            stack.push_back(it->get());
    }
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
}

// The name under which `owner` lists the float or colour at `field`, or empty.
class FieldNameAt : public NullFieldVisitor {
public:
    // The pointer is only compared with the addresses of the visited fields and never read
    // through, so one that matches no field simply leaves `name` empty.
    explicit FieldNameAt(const void* field) : field_(field) {}
    void Visit(const char* n, float& v) override { Check(n, &v); }
    void Visit(const char* n, Color& v) override { Check(n, &v); }
    std::string name;

private:
    void Check(const char* n, const void* at) {
        // Keeps the first name when the component lists the same address more than once.
        if (at == field_ && name.empty()) name = n;
    }
    const void* field_;
};

// `component` is null for a tween that aims at the object itself; "component" and "field" are then
// left out. For a field tween, the name is found by letting the component list its fields and
// matching their addresses with the tween's target. "field" is left out when none matches.
json TweenJson(const TweenInfo& t, const SceneObject& object, Component* component) {
    json j = {{"object", object.path()}};
    if (component) {
        j["component"] = component->typeName();
        FieldNameAt finder(t.field);
        component->Reflect(finder);
        if (!finder.name.empty()) j["field"] = finder.name;
    }
    j["kind"] = t.kind;
    j["property"] = TweenPropertyName(t.property);
    j["elapsed"] = t.elapsed;
    j["duration"] = t.duration;
    j["delayLeft"] = t.delayLeft;
    j["ease"] = EaseName(t.ease);
    j["onComplete"] = t.hasCompletion;
    return j;
}

}  // namespace

const std::vector<CommandHelp>& CommandHelpTable() {
    return kCommands;
}

// The one shape of a failed answer. Answer reads "ok" from it to decide whether logged errors and
// the quit mark are added.
json Failure(std::string message) {
    return {{"ok", false}, {"error", std::move(message)}};
}

// Returns nothing for blank lines and for lines whose first visible character is #, so the caller
// has no answer to print for them. Every other line gives exactly one JSON object, even when it is
// refused or a standard exception comes out of the handler.
std::optional<json> CommandRunner::Answer(const CommandLine& line) {
    // Tested before the text check, because the cut at the limit can fall inside a character and
    // CheckText would then complain about bytes that were fine in the full line.
    if (line.tooLong)
        return Failure("line " + std::to_string(line.number) + " is " + std::to_string(line.bytes) +
                       " bytes long; at most " + std::to_string(kMaxLineBytes) + " are read");
    if (std::string why = CheckText(line.text); !why.empty())
        return Failure("line " + std::to_string(line.number) + ": " + why);
    WordCursor cursor(line.text);
    if (cursor.AtEnd()) return std::nullopt;
    // The search cannot come back empty-handed here: AtEnd has just shown that the line holds
    // something other than blanks.
    if (line.text[line.text.find_first_not_of(" \t")] == '#') return std::nullopt;
    std::string name, why;
    if (!cursor.Next(name, &why)) return Failure(why);
    try {
        // Remembers the length of the log, so that only lines added while the command runs are
        // looked at afterwards.
        const size_t logBefore = log::Lines().size();
        json answer = Dispatch(name, cursor);
        // Errors the game logged meanwhile (a save that failed, a level that did
        // not load) ride along, so a bot sees them with the command that caused them.
        const auto& lines = log::Lines();
        // Only a successful answer gets the "errors" list, and the list appears with the first
        // logged error. A failed answer already carries its own "error" text.
        for (size_t i = logBefore; answer.value("ok", false) && i < lines.size(); ++i)
            if (lines[i].level == LogLevel::Error) answer["errors"].push_back(lines[i].text);
        // The game may ask to quit during any command. The session ends even if that command
        // failed, but "quit" is added only to a successful answer.
        if (engine_.quitRequested()) {
            done_ = true;
            if (answer.value("ok", false)) answer["quit"] = true;
        }
        return answer;
    } catch (const std::exception& e) {
        // Game code that throws is a fault of the game, not of the command;
        // say so and keep the session alive so the bot can look around.
        return Failure(name + " failed inside the game: " + e.what());
    }
}

// Names must match exactly, including case. The three button commands share one handler and differ
// only in the name used in the answer and the operation invoked on the component.
json CommandRunner::Dispatch(const std::string& name, WordCursor& c) {
    if (name == "step") return Step(c);
    if (name == "run") return Run(c);
    if (name == "joystick") return Joystick(c);
    if (name == "key") return Key(c);
    if (name == "touch") return Touch(c);
    if (name == "press") return Button(c, "press", "Press");
    if (name == "release") return Button(c, "release", "Release");
    if (name == "click") return Button(c, "click", "Click");
    if (name == "get") return Get(c);
    if (name == "set") return Set(c);
    if (name == "children") return Children(c);
    if (name == "find") return Find(c);
    if (name == "store") return Store(c);
    if (name == "store-set") return StoreSet(c);
    if (name == "store-dump") return StoreDump(c);
    if (name == "save-status") return SaveStatus(c);
    if (name == "save-new") return SaveNew(c);
    if (name == "log") return Log(c);
    if (name == "events") return Events(c);
    if (name == "time") return Time(c);
    if (name == "stats") return Stats(c);
    if (name == "routines") return Routines(c);
    if (name == "tweens") return Tweens(c);
    if (name == "help") return Help(c);
    if (name == "quit") return Quit(c);
    return Failure("unknown command " + Quote(name) + " (help lists the commands)");
}

// Takes exactly as many words as `names` has entries; `names` also supplies the text for a missing
// one. An empty list therefore means that the command accepts no arguments. On true, out[i] holds
// the word for names[i]; on false, `error` is the complete answer to return.
bool CommandRunner::TakeWords(WordCursor& c, std::string_view command,
                              std::vector<std::string_view> names, Words& out, json& error) {
    out.assign(names.size(), {});
    std::string why;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!c.Next(out[i], &why)) {
            // Next leaves `why` empty at the end of the line and fills it for a broken quote,
            // which separates a missing word from a badly written one.
            error = why.empty() ? Failure(std::string(command) + " needs " + std::string(names[i]) +
                                          " (example: " + ExampleOf(command) + ")")
                                : Failure(std::string(command) + ": " + why);
            return false;
        }
    }
    // AtEnd has moved past the blanks, so the column is that of the first extra word: for "step 5
    // 6" it is 8.
    if (!c.AtEnd()) {
        error = Failure(std::string(command) + " has extra words from column " +
                        std::to_string(c.column()) + " (example: " + ExampleOf(command) + ")");
        return false;
    }
    return true;
}

// Walks the path one name at a time, so that the error can say which part is missing. One leading
// slash is optional. `error` is written without a null test, so callers must pass a string. The
// returned object still belongs to the scene, and null always comes with a message.
SceneObject* CommandRunner::Resolve(const std::string& path, std::string* error) const {
    Scene& scene = engine_.scene();
    std::string_view p = path;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    if (p.empty()) {
        *error = "an object path names at least one object";
        return nullptr;
    }
    // Template paths go to the scene's own lookup as a whole, since the walk below starts from the
    // scene's roots.
    if (p.starts_with("#templates/")) {
        if (SceneObject* o = scene.Find(p)) return o;
        *error = "no template at " + Quote(path);
        return nullptr;
    }
    SceneObject* current = nullptr;
    std::string walked;
    while (true) {
        const size_t slash = p.find('/');
        const std::string_view name = p.substr(0, slash);
        // Catches a doubled slash and also a trailing one: after "Player/" the remaining text is
        // empty, and the next round stops here.
        if (name.empty()) {
            *error = "path " + Quote(path) + " has an empty name";
            return nullptr;
        }
        SceneObject* next = nullptr;
        if (!current) {
            // When several roots share a name, the first one in scene order is taken.
            for (const auto& root : scene.roots())
                if (root->name() == name) {
                    next = root.get();
                    break;
                }
        } else {
            next = current->FindChild(name);
        }
        if (!next) {
            *error = walked.empty() ? "no root object named " + Quote(name)
                                    : "object " + Quote(walked) + " has no child " + Quote(name);
            return nullptr;
        }
        current = next;
        // Holds the part of the path found so far, for the error text. If C is missing in "A/B/C",
        // `walked` is "A/B" and the message names A/B as the object that has no such child.
        walked += (walked.empty() ? "" : "/") + std::string(name);
        if (slash == std::string_view::npos) return current;
        p.remove_prefix(slash + 1);
    }
}

Component* CommandRunner::ResolveComponent(const std::string& path, const std::string& type,
                                           std::string* error) const {
    SceneObject* o = Resolve(path, error);
    if (!o) return nullptr;
    if (Component* c = o->GetComponentByTypeName(type)) return c;
    // The error lists the component types the object does have, so a misspelled name can be
    // corrected without another command.
    std::string has;
    for (const auto& c : o->components())
        has += (has.empty() ? "" : ", ") + std::string(c->typeName());
    *error = "object " + Quote(path) + " has no component " + Quote(type) +
             (has.empty() ? " (it has none)" : " (it has " + has + ")");
    return nullptr;
}

// "frames" is how many frames this command ran, while "frame" is the engine's own counter after
// them.
json CommandRunner::FrameReport(int64_t frames) const {
    const auto& t = engine_.time();
    return {{"ok", true}, {"frames", frames}, {"frame", t.frameCount()}, {"time", t.time()}};
}

json CommandRunner::Step(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "step", {"N (frames)"}, w, error)) return error;
    std::string why;
    auto n = ParseInteger(w[0], 0, kMaxStepFrames, "step frames", &why);
    if (!n) return Failure(why);
    int64_t done = 0;
    // Stops early when the game asks to quit, so the reported count can be lower than the one
    // asked for. A count of 0 runs nothing and still succeeds.
    for (; done < *n && !engine_.quitRequested(); ++done) engine_.Step();
    return FrameReport(done);
}

json CommandRunner::Run(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "run", {"S (seconds)"}, w, error)) return error;
    std::string why;
    auto seconds = ParseReal(w[0], 0, kMaxRunSeconds, "run seconds", &why);
    if (!seconds) return Failure(why);
    auto& time = engine_.time();
    // The end is fixed in game time, not in frames, so at half speed the same run takes about
    // twice as many frames.
    const double target = time.time() + *seconds;
    const float step = engine_.fixedStep();
    // The game may slow or pause time while we run; give up after far more
    // frames than the run should take rather than spin for ever.
    const int64_t maxFrames = static_cast<int64_t>(std::ceil(*seconds / step)) * 64 + 600;
    // With a fixed step of 0.25 s, "run 2.5" should need 10 frames and may use up to 10 * 64 + 600
    // = 1240. The added 600 gives even very short runs some room.
    int64_t frames = 0;
    while (!engine_.quitRequested()) {
        // Estimates how much game time one frame adds. The time scale is held at 0.001 or more, so
        // the tolerance derived from it does not shrink to zero while the game is paused.
        const double frameTime =
            std::min(step, time.maximumDeltaTime()) * std::max(time.timeScale(), 1e-3f);
        // Stops when less than a thousandth of a frame is left. Without this margin, rounding in
        // the summed time could leave a tiny remainder and cost a whole extra frame. "run 0" ends
        // here before its first frame.
        if (target - time.time() <= frameTime * 1e-3) break;
        if (frames >= maxFrames) {
            char text[160];
            std::snprintf(text, sizeof text,
                          ": game time advanced %g of %g s in %lld frames (time scale %g)",
                          *seconds - (target - time.time()), *seconds,
                          static_cast<long long>(frames), time.timeScale());
            json answer = Failure("run " + w[0] + text);
            // The frames that ran are not undone, so the failure reports their number too.
            answer["frames"] = frames;
            return answer;
        }
        engine_.Step();
        ++frames;
    }
    return FrameReport(frames);
}

json CommandRunner::Joystick(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "joystick", {"X", "Y"}, w, error)) return error;
    std::string why;
    auto x = ParseReal(w[0], -1, 1, "joystick X", &why);
    if (!x) return Failure(why);
    auto y = ParseReal(w[1], -1, 1, "joystick Y", &why);
    if (!y) return Failure(why);
    // Each axis is checked on its own, so "1 1" is accepted although its length is about 1.41. The
    // answer repeats the parsed numbers, not what the input makes of them.
    engine_.input().SetJoystickAxes(Vec2(static_cast<float>(*x), static_cast<float>(*y)));
    return {{"ok", true}, {"joystick", {*x, *y}}};
}

json CommandRunner::Key(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "key", {"NAME"}, w, error)) return error;
    if (!engine_.input().PressKey(w[0]))
        return Failure("unknown key " + Quote(w[0]) +
                       " (keys: A-Z, 0-9, Space, Enter, Escape, Up, ...)");
    // Answers with the input's own spelling of the key, which can differ from the word that was
    // typed.
    return {{"ok", true}, {"key", Input::CanonicalKeyName(w[0])}};
}

json CommandRunner::Touch(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "touch", {"X", "Y"}, w, error)) return error;
    std::string why;
    // The range runs to both sides of zero, so points outside the window are accepted; the bound
    // only keeps the numbers moderate before they become floats.
    auto x = ParseReal(w[0], -kMaxScreenCoordinate, kMaxScreenCoordinate, "touch X", &why);
    if (!x) return Failure(why);
    auto y = ParseReal(w[1], -kMaxScreenCoordinate, kMaxScreenCoordinate, "touch Y", &why);
    if (!y) return Failure(why);
    engine_.input().Touch(Vec2(static_cast<float>(*x), static_cast<float>(*y)));
    return {{"ok", true}, {"touch", {*x, *y}}};
}

// `command` is the word the user typed, used in messages and as the key of the answer; `operation`
// is the name invoked on the Button component through reflection. The checks go from the path to
// the component to its state, so the message names the first thing in the way.
json CommandRunner::Button(WordCursor& c, const std::string& command, std::string_view operation) {
    Words w;
    json error;
    if (!TakeWords(c, command, {"PATH"}, w, error)) return error;
    std::string why;
    SceneObject* o = Resolve(w[0], &why);
    if (!o) return Failure(why);
    Component* button = o->GetComponentByTypeName("Button");
    if (!button) return Failure("object " + Quote(w[0]) + " has no Button");
    // A player cannot reach a hidden or switched-off button, so neither can a bot.
    if (!o->activeInHierarchy()) return Failure("button " + Quote(w[0]) + " is not active");
    if (!button->enabled()) return Failure("button " + Quote(w[0]) + " is disabled");
    // A release skips this check, so a button that became non-interactable while held down can
    // still be let go. It must still be active and enabled.
    if (operation != "Release") {
        if (std::string blocker = InteractionBlocker(*o, *button); !blocker.empty())
            return Failure("button " + Quote(w[0]) + " is not interactable (" + blocker + ")");
    }
    if (!InvokeOperation(*o, "Button", operation, {}))
        return Failure("button " + Quote(w[0]) + " has no operation " + std::string(operation));
    return {{"ok", true}, {command, w[0]}};
}

json CommandRunner::Get(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "get", {"PATH", "COMPONENT", "FIELD"}, w, error)) return error;
    std::string why;
    Component* component = ResolveComponent(w[0], w[1], &why);
    if (!component) return Failure(why);
    json answer = {{"ok", true}, {"path", w[0]}, {"component", w[1]}, {"field", w[2]}};
    // The star is handled before the field lookup and returns all reflected fields of the
    // component in one value.
    if (w[2] == "*") {
        answer["value"] = FieldsToJson(*component);
        return answer;
    }
    std::optional<json> value = ReadFieldJson(*component, w[2], &why);
    if (!value) return Failure(why);
    answer["value"] = std::move(*value);
    return answer;
}

// Reads its three words itself instead of through TakeWords, which would refuse the rest of the
// line. The value is everything after the field name, so JSON with blanks such as [1, 2, 3] needs
// no extra quoting. The value is parsed before the component is looked up, so a line with both
// mistakes reports the JSON one.
json CommandRunner::Set(WordCursor& c) {
    Words w;
    json error;
    std::string why;
    w.resize(3);
    for (size_t i = 0; i < 3; ++i) {
        static const char* names[] = {"PATH", "COMPONENT", "FIELD"};
        if (!c.Next(w[i], &why))
            return why.empty() ? Failure(std::string("set needs ") + names[i] +
                                         " (example: " + ExampleOf("set") + ")")
                               : Failure("set: " + why);
    }
    const std::string_view text = c.Rest();
    if (text.empty()) return Failure("set needs a JSON value (example: " + ExampleOf("set") + ")");
    if (NestsTooDeep(text))
        return Failure("set: the value nests deeper than " + std::to_string(kMaxJsonDepth) +
                       " levels");
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
    // next line tests for.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) return Failure("set: " + Quote(text) + " is not a JSON value");
    Component* component = ResolveComponent(w[0], w[1], &why);
    if (!component) return Failure(why);
    if (!WriteFieldJson(*component, w[2], value, &why)) return Failure(why);
    // Reads the field again, so the answer shows what the component now holds, for example a
    // number after rounding to float. If it cannot be read back, the value that was sent is shown.
    std::optional<json> now = ReadFieldJson(*component, w[2], &why);
    return {{"ok", true},
            {"path", w[0]},
            {"component", w[1]},
            {"field", w[2]},
            {"value", now ? std::move(*now) : value}};
}

json CommandRunner::Children(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "children", {"PATH"}, w, error)) return error;
    json list = json::array();
    auto add = [&](const SceneObject& o) {
        list.push_back({{"name", o.name()},
                        {"active", o.activeSelf()},
                        {"activeInHierarchy", o.activeInHierarchy()},
                        {"components", ComponentNames(o)},
                        {"children", o.childCount()}});
    };
    // "/" is tested before Resolve, which refuses a path without a name. Only direct children are
    // listed, each with the number of its own children.
    if (w[0] == "/") {
        for (const auto& r : engine_.scene().roots()) add(*r);
    } else {
        std::string why;
        SceneObject* o = Resolve(w[0], &why);
        if (!o) return Failure(why);
        for (const auto& child : o->children()) add(*child);
    }
    return {{"ok", true}, {"path", w[0]}, {"children", std::move(list)}};
}

json CommandRunner::Find(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "find", {"PATH"}, w, error)) return error;
    std::string why;
    SceneObject* o = Resolve(w[0], &why);
    // A path that leads nowhere is a valid answer here, with "ok" true and "exists" false, whereas
    // get and children fail on it. The reason from Resolve goes along as "why".
    if (!o) return {{"ok", true}, {"path", w[0]}, {"exists", false}, {"why", why}};
    return {{"ok", true},
            {"path", w[0]},
            {"exists", true},
            {"active", o->activeSelf()},
            {"activeInHierarchy", o->activeInHierarchy()},
            {"position", Vec3Json(o->position())},
            {"components", ComponentNames(*o)}};
}

json CommandRunner::Store(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "store", {"KEY"}, w, error)) return error;
    // Searches the entries rather than asking for a value, because the entry also tells which kind
    // the key has. An unknown key is not a failure: it gives "exists" false.
    for (const StoreEntry& e : engine_.store().Entries()) {
        if (e.key != w[0]) continue;
        json answer = EntryJson(e);
        answer["ok"] = true;
        answer["exists"] = true;
        answer["saved"] = InSaveFile(engine_.store(), e.key);
        return answer;
    }
    return {{"ok", true}, {"key", w[0]}, {"exists", false}};
}

// Works in three stages: read the key, kind and value; write through the setter for that kind;
// then make sure that the write held before answering. Argument errors return before anything is
// written. The value is read differently by kind, which is why TakeWords is not used.
json CommandRunner::StoreSet(WordCursor& c) {
    Words w;
    json error;
    std::string why;
    w.resize(2);
    for (size_t i = 0; i < 2; ++i) {
        static const char* names[] = {"KEY", "KIND (int, float or string)"};
        if (!c.Next(w[i], &why))
            return why.empty() ? Failure(std::string("store-set needs ") + names[i] +
                                         " (example: " + ExampleOf("store-set") + ")")
                               : Failure("store-set: " + why);
    }
    KeyValueStore& store = engine_.store();
    // Marks the end of the log before the write, so that an error logged by the store during this
    // command can be told from older ones.
    const size_t logBefore = log::Lines().size();
    const std::string& key = w[0];
    if (key.empty()) return Failure("store-set needs a KEY that is not empty");
    const std::string& kind = w[1];
    if (kind == "string") {
        // The value is the rest of the line, so it may hold blanks; a quoted
        // value keeps blanks at its edges and may be empty.
        WordCursor quoted = c;
        // Rest uses up the line, so the copy made just above keeps the earlier position for a
        // second reading. For the value "  Ada " in quotes, `raw` still includes the quotes, while
        // quoted.Next yields the text between them with its blanks kept.
        const std::string_view raw = c.Rest();
        std::string value(raw);
        if (raw.empty())
            return Failure("store-set needs VALUE (example: store-set Name string Ada)");
        if (raw.front() == '"' && (!quoted.Next(value, &why) || !quoted.AtEnd()))
            return Failure("store-set: " +
                           (why.empty() ? "extra words after the quoted value" : why));
        store.SetString(key, value);
    } else {
        std::string value;
        if (!c.Next(value, &why))
            return Failure(why.empty()
                               ? "store-set needs VALUE (example: " + ExampleOf("store-set") + ")"
                               : "store-set: " + why);
        // Numbers are a single word, unlike strings, so anything after it is an error.
        if (!c.AtEnd()) return Failure("store-set has extra words after the value");
        if (kind == "int") {
            auto v = ParseInteger(value, INT32_MIN, INT32_MAX, "store-set int value", &why);
            if (!v) return Failure(why);
            store.SetInt(key, static_cast<int32_t>(*v));
        } else if (kind == "float") {
            // The bounds lie just inside the range of a float, so the cast below cannot overflow
            // to infinity.
            auto v = ParseReal(value, -3.4e38, 3.4e38, "store-set float value", &why);
            if (!v) return Failure(why);
            store.SetFloat(key, static_cast<float>(*v));
        } else {
            return Failure("store-set kind must be int, float or string, not " + Quote(kind));
        }
    }
    // The write has returned, so an "ok" here means the value is in the file. A
    // store that could not write logs an error and keeps the value in memory:
    // that is not acknowledged.
    if (const auto& lines = log::Lines(); lines.size() > logBefore) {
        // Returns the first error logged since the write began. Lines of other levels do not make
        // the command fail.
        for (size_t i = logBefore; i < lines.size(); ++i)
            if (lines[i].level == LogLevel::Error)
                return Failure("store-set " + Quote(key) + " was not saved: " + lines[i].text);
    }
    // Failures after the first are logged only now and then: ask the store.
    if (!store.IsWritten(key))
        return Failure("store-set " + Quote(key) + " was not saved: the save file refuses writes");
    // Answers from the store's own entry instead of the input, so the kind and value shown are the
    // ones it kept.
    for (const StoreEntry& e : store.Entries()) {
        if (e.key != key) continue;
        json answer = EntryJson(e);
        answer["ok"] = true;
        answer["backend"] = store.backendName();  // "memory" when the save file could not open
        answer["saved"] = InSaveFile(store, key);
        return answer;
    }
    return Failure("store-set: the store did not keep " + Quote(key));
}

json CommandRunner::StoreDump(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "store-dump", {}, w, error)) return error;
    json entries = json::array();
    for (const StoreEntry& e : engine_.store().Entries()) entries.push_back(EntryJson(e));
    json answer = {
        {"ok", true}, {"backend", engine_.store().backendName()}, {"entries", std::move(entries)}};
    // Merges the save state into the same object, so "saving", "canStartNewSave" and, where it
    // applies, "notSaving" stand beside the entries.
    answer.update(SaveStatusJson(engine_.store()));
    return answer;
}

json CommandRunner::SaveStatus(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "save-status", {}, w, error)) return error;
    json answer = {{"ok", true}, {"backend", engine_.store().backendName()}};
    answer.update(SaveStatusJson(engine_.store()));
    return answer;
}

json CommandRunner::SaveNew(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "save-new", {}, w, error)) return error;
    KeyValueStore& store = engine_.store();
    // An empty string means success. On failure the command ends here and the level is not
    // reloaded.
    if (std::string why = store.StartNewSave(); !why.empty()) return Failure("save-new: " + why);
    // The level starts again, so that everything reads what the new save holds.
    const int level = engine_.currentLevel();
    // A negative level number means there is nothing to reload. RunStarts follows only a load that
    // succeeded, so the start steps are not run over the old scene.
    if (level >= 0 && engine_.LoadLevelNow(level)) engine_.scene().RunStarts();
    json answer = {{"ok", true}, {"backend", store.backendName()}, {"restarted", level >= 0}};
    answer.update(SaveStatusJson(store));
    return answer;
}

json CommandRunner::Log(WordCursor& c) {
    const auto& lines = log::Lines();
    size_t first = 0;
    json error;
    if (!TakeCount(c, "log", lines.size(), first, error)) return error;
    json out = json::array();
    for (size_t i = first; i < lines.size(); ++i)
        out.push_back({{"level", log::LevelName(lines[i].level)}, {"text", lines[i].text}});
    return {{"ok", true}, {"lines", std::move(out)}};
}

json CommandRunner::Events(WordCursor& c) {
    const auto& events = engine_.devices().events;
    size_t first = 0;
    json error;
    if (!TakeCount(c, "events", events.size(), first, error)) return error;
    json out = json::array();
    for (size_t i = first; i < events.size(); ++i) {
        const DeviceEvent& e = events[i];
        json j = {{"device", e.device}, {"call", e.call}};
        // "name" and "value" are left out when the event has none, so a value of 0 that was really
        // sent can be told from no value.
        if (!e.name.empty()) j["name"] = e.name;
        if (e.hasValue) j["value"] = e.value;
        out.push_back(std::move(j));
    }
    return {{"ok", true}, {"events", std::move(out)}};
}

json CommandRunner::Time(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "time", {}, w, error)) return error;
    const auto& t = engine_.time();
    return {{"ok", true},
            {"frame", t.frameCount()},
            {"time", t.time()},
            {"realtime", t.realtime()},
            {"timeScale", t.timeScale()},
            {"step", engine_.fixedStep()}};
}

json CommandRunner::Stats(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "stats", {}, w, error)) return error;
    return {{"ok", true},
            {"objects", engine_.scene().objectCount()},
            {"components", engine_.scene().componentCount()},
            {"routines", engine_.routines().liveCount()},
            {"tweens", engine_.tweens().liveCount()},
            {"recycled", engine_.scene().recycledCount()},
            {"level", engine_.currentLevel()}};
}

// True with a null `out` means the whole scene, and false means the path failed. Callers must
// therefore test the result and not the pointer.
bool CommandRunner::ResolveSubtree(const std::string& path, SceneObject*& out,
                                   std::string* error) const {
    out = nullptr;
    if (path == "/") return true;
    out = Resolve(path, error);
    return out != nullptr;
}

json CommandRunner::Routines(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "routines", {"PATH"}, w, error)) return error;
    std::string why;
    SceneObject* root = nullptr;
    if (!ResolveSubtree(w[0], root, &why)) return Failure(why);
    json list = json::array();
    engine_.routines().ForEachRunning([&](const RoutineInfo& r) {
        // Engine-owned routines belong to no object: only the whole scene shows them.
        const Component* owner = static_cast<const Component*>(r.owner);
        // With an owner, the routine is skipped when the owner's object lies outside the subtree.
        // Without one, it is skipped unless `root` is null, that is, unless the path was "/".
        if (owner ? !InSubtree(owner->object(), root) : root != nullptr) return;
        json j = {{"component", owner ? json(owner->typeName()) : json(nullptr)},
                  {"object", owner ? json(owner->object().path()) : json(nullptr)},
                  {"wait", WaitKindName(r.wait)}};
        // Only these two kinds of wait count down seconds, so "left" is missing for the others.
        if (r.wait == WaitKind::GameSeconds || r.wait == WaitKind::RealSeconds)
            j["left"] = r.waitLeft;
        j["runningFor"] = r.runningFor;
        list.push_back(std::move(j));
    });
    return {{"ok", true}, {"path", w[0]}, {"routines", std::move(list)}};
}

json CommandRunner::Tweens(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "tweens", {"PATH"}, w, error)) return error;
    std::string why;
    SceneObject* root = nullptr;
    if (!ResolveSubtree(w[0], root, &why)) return Failure(why);
    const TweenManager& tweens = engine_.tweens();
    json list = json::array();
    // Transform tweens aim at the object, field tweens at the component that owns the field.
    WalkSubtree(engine_.scene(), root, [&](SceneObject& o) {
        // Each object contributes its own tweens first and then those of its components, in
        // component order.
        for (const TweenInfo& t : tweens.Describe(o)) list.push_back(TweenJson(t, o, nullptr));
        for (const auto& component : o.components())
            for (const TweenInfo& t : tweens.Describe(*component))
                list.push_back(TweenJson(t, o, component.get()));
    });
    return {{"ok", true}, {"path", w[0]}, {"tweens", std::move(list)}};
}

json CommandRunner::Help(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "help", {}, w, error)) return error;
    json list = json::array();
    for (const CommandHelp& h : kCommands)
        list.push_back({{"name", h.name}, {"example", h.example}, {"what", h.what}});
    return {{"ok", true}, {"commands", std::move(list)}};
}

json CommandRunner::Quit(WordCursor& c) {
    Words w;
    json error;
    if (!TakeWords(c, "quit", {}, w, error)) return error;
    // Sets the flag directly, so the session ends without the engine having been asked to quit.
    done_ = true;
    return {{"ok", true}, {"quit", true}};
}

}  // namespace tt::headless
