/*
 * Turns raw key, pointer and stick reports into a stable per-frame picture of input. The feeding
 * calls only record: keys go into pending bit sets, pointer reports into a queue. BeginFrame moves
 * them into the state that key and pointer readers see, so it must run before the game reads them
 * and EndFrame after. Stick, drag and dead zone values skip this step and take effect at the next
 * read. Key names all pass through KeyIndex, whose result is the bit position in every key set.
 */
#include "platform/ui/input.h"

#include <array>
#include <cctype>

namespace tt {
namespace {

struct KeyAlias {
    std::string_view alias;
    std::string_view canonical;
};

// A key's position here plus kFirstNamed is its index, and the spelling is what CanonicalKeyName
// returns.
constexpr std::array kNamedKeys = {
    std::string_view("Space"),       std::string_view("Escape"),
    std::string_view("Enter"),       std::string_view("Tab"),
    std::string_view("Backspace"),   std::string_view("Delete"),
    std::string_view("Up"),          std::string_view("Down"),
    std::string_view("Left"),        std::string_view("Right"),
    std::string_view("LeftShift"),   std::string_view("RightShift"),
    std::string_view("LeftControl"), std::string_view("RightControl"),
    std::string_view("LeftAlt"),     std::string_view("RightAlt"),
    std::string_view("Home"),        std::string_view("End"),
    std::string_view("PageUp"),      std::string_view("PageDown"),
    std::string_view("Minus"),       std::string_view("Equal"),
    std::string_view("F1"),          std::string_view("F2"),
    std::string_view("F3"),          std::string_view("F4"),
    std::string_view("F5"),          std::string_view("F6"),
    std::string_view("F7"),          std::string_view("F8"),
    std::string_view("F9"),          std::string_view("F10"),
    std::string_view("F11"),         std::string_view("F12"),
};

// Resolved in a single step, so each canonical name must itself appear in kNamedKeys; an alias of
// an alias would not be found.
constexpr std::array kAliases = {
    KeyAlias{"Esc", "Escape"},       KeyAlias{"Return", "Enter"},
    KeyAlias{"ArrowUp", "Up"},       KeyAlias{"ArrowDown", "Down"},
    KeyAlias{"ArrowLeft", "Left"},   KeyAlias{"ArrowRight", "Right"},
    KeyAlias{"UpArrow", "Up"},       KeyAlias{"DownArrow", "Down"},
    KeyAlias{"LeftArrow", "Left"},   KeyAlias{"RightArrow", "Right"},
    KeyAlias{"Shift", "LeftShift"},  KeyAlias{"Control", "LeftControl"},
    KeyAlias{"Ctrl", "LeftControl"}, KeyAlias{"Alt", "LeftAlt"},
    KeyAlias{" ", "Space"},
};

// Letters take indices 0..25, digits 26..35, named keys from 36 on.
constexpr int kFirstNamed = 36;
// Every index must fit the key bit sets: 36 + 34 named keys uses 70 of the 96 bits.
static_assert(kFirstNamed + int(kNamedKeys.size()) <= Input::kMaxKeys);

constexpr std::array<std::string_view, 36> kCharKeys = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Only shortens: (3, 4) has length 5 and becomes (0.6, 0.8), while a half-deflected stick keeps
// its length.
Vec2 ClampToUnitCircle(Vec2 v) {
    float len = v.Length();
    return len > 1.0f ? v * (1.0f / len) : v;
}

}  // namespace

Input::Input() = default;

std::string_view Input::CanonicalKeyName(std::string_view keyName) {
    int i = KeyIndex(keyName);
    if (i < 0) return {};
    if (i < kFirstNamed) return kCharKeys[size_t(i)];
    return kNamedKeys[size_t(i - kFirstNamed)];
}

// Letters and digits return at once: "a" gives 0 and "7" gives 26 + 7 = 33. Other names go through
// the aliases first, so "esc" becomes "Escape", second in kNamedKeys, giving 37. A lone space also
// falls through to its alias. Callers must check for -1 before using the result as a bit position.
int Input::KeyIndex(std::string_view keyName) {
    if (keyName.size() == 1) {
        unsigned char c = static_cast<unsigned char>(keyName[0]);
        if (std::isalpha(c)) return std::toupper(c) - 'A';
        if (std::isdigit(c)) return 26 + (c - '0');
    }
    for (const KeyAlias& a : kAliases)
        if (EqualsIgnoreCase(a.alias, keyName)) {
            keyName = a.canonical;
            break;
        }
    for (size_t i = 0; i < kNamedKeys.size(); ++i)
        if (EqualsIgnoreCase(kNamedKeys[i], keyName)) return kFirstNamed + int(i);
    return -1;
}

void Input::BeginFrame() {
    // Both sets must be read before the resets below. A tap counts as pressed and held for this
    // one frame, with no release call needed.
    downNow_ = downPending_ | tapped_;
    heldNow_ = held_ | tapped_;
    downPending_.reset();
    tapped_.reset();

    // A frame sees at most one press or release, at the place where it
    // happened: a tap that went down and up between two frames is a press in
    // one frame and a release in the next, and the moves after an edge wait
    // for the next frame.
    pointerPressed_ = pointerReleased_ = false;
    while (!pointerEvents_.empty()) {
        const PointerEvent e = pointerEvents_.front();
        pointerEvents_.pop_front();
        pointerPosition_ = e.position;
        // An event that repeats the current state is a move: it updates the position and the loop
        // goes on. The first one that changes the state ends the loop, leaving the rest queued.
        if (e.down != pointerDown_) {
            pointerDown_ = e.down;
            (e.down ? pointerPressed_ : pointerReleased_) = true;
            break;
        }
    }
}

// Held keys and the pointer's down state survive, as does input already fed for the next frame.
void Input::EndFrame() {
    downNow_.reset();
    pointerPressed_ = pointerReleased_ = false;
}

void Input::SetJoystickAxes(Vec2 axes) {
    override_ = axes;
}

bool Input::PressKey(std::string_view keyName) {
    int i = KeyIndex(keyName);
    if (i < 0) return false;
    tapped_.set(size_t(i));
    return true;
}

bool Input::SetKeyHeld(std::string_view keyName, bool held) {
    int i = KeyIndex(keyName);
    if (i < 0) return false;
    // Only a change from up to down counts as a press, so repeated down reports for a held key add
    // none. A release leaves the pending press in place, so GetKeyDown still sees a key that went
    // down and up between frames.
    if (held && !held_.test(size_t(i))) downPending_.set(size_t(i));
    held_.set(size_t(i), held);
    return true;
}

// With the pointer up, these two edges take two frames. If it is already down, the first event is
// just a move and the release comes in the same frame.
void Input::Touch(Vec2 screenPosition) {
    pointerEvents_.push_back({screenPosition, true});
    pointerEvents_.push_back({screenPosition, false});
}

void Input::SetPointer(Vec2 screenPosition, bool down) {
    // Moves between two edges collapse into the last one; edges are kept.
    if (!pointerEvents_.empty()) {
        PointerEvent& last = pointerEvents_.back();
        // The state before the last queued event tells whether that event is a move or an edge.
        // Only a move may be overwritten, so a press keeps its own position: from up, down reports
        // at p1, p2 and p3 leave a press at p1 and one move to p3.
        bool before = pointerEvents_.size() >= 2 ? pointerEvents_[pointerEvents_.size() - 2].down
                                                 : pointerDown_;
        if (last.down == down && before == down) {
            last.position = screenPosition;
            return;
        }
    } else if (down == pointerDown_ && screenPosition == pointerPosition_) {
        return;
    }
    pointerEvents_.push_back({screenPosition, down});
}

void Input::SetGamepadStick(Vec2 stick) {
    gamepad_ = stick;
}

void Input::SetScreenSize(Vec2 pixels) {
    // Sizes under one pixel, and NaN, are ignored and the previous size stays.
    if (pixels.x >= 1 && pixels.y >= 1) screenSize_ = pixels;
}

void Input::SetDeadZone(float deadZone) {
    deadZone_ = Clamp(deadZone, 0.0f, 1.0f);
}

void Input::SetDragAxes(Vec2 axes, bool active) {
    drag_ = active ? axes : Vec2{};
    dragActive_ = active;
}

Vec2 Input::Shape(Vec2 raw) const {
    // NaN would pass the dead zone test below, since comparisons with it are false.
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) return {};
    // The dead zone cuts off without rescaling: at 0.1, a length of 0.1 gives zero and 0.2 stays
    // 0.2.
    if (raw.Length() <= deadZone_) return {};
    return ClampToUnitCircle(raw);
}

Vec2 Input::keyboardAxes() const {
    auto held = [this](int index) { return heldNow_.test(size_t(index)); };
    auto key = [](std::string_view name) { return KeyIndex(name); };
    // Looked up once, on the first call. These names must stay known to KeyIndex, as -1 would be
    // an invalid bit position.
    static const int w = key("W"), a = key("A"), s = key("S"), d = key("D");
    static const int up = key("Up"), down = key("Down"), left = key("Left"), right = key("Right");
    Vec2 v;
    if (held(d) || held(right)) v.x += 1;
    if (held(a) || held(left)) v.x -= 1;
    if (held(w) || held(up)) v.y += 1;
    if (held(s) || held(down)) v.y -= 1;
    // Opposite keys cancel to zero; W and D together give (1, 1), which is clamped to about (0.71,
    // 0.71).
    return Shape(v);
}

// Exactly zero means a source is idle, which works because Shape returns zero inside the dead
// zone. Sources are never added together.
Vec2 Input::joystickAxes() const {
    Vec2 v = overrideAxes();
    if (v == Vec2{}) v = dragAxes();
    if (v == Vec2{}) v = keyboardAxes();
    if (v == Vec2{}) v = gamepadAxes();
    return v;
}

bool Input::GetKeyDown(std::string_view keyName) const {
    int i = KeyIndex(keyName);
    return i >= 0 && downNow_.test(size_t(i));
}

bool Input::GetKey(std::string_view keyName) const {
    int i = KeyIndex(keyName);
    return i >= 0 && heldNow_.test(size_t(i));
}

}  // namespace tt
