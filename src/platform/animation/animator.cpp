/*
 * Runs an animator's state machine: a step moves clip time forward, fires the events that the time
 * passed over, then tries the transitions. Parameter setters only store values in values_;
 * transition conditions read them at the end of a step. Calls that need the set-up go through
 * EnsureBound first, so a change to the controller field takes effect at the next such call. State
 * entries go through EnterState, which moves serial_ on. Events may run any game code, so the
 * firing loops work on copies and compare serial_ after each call to notice that the state was
 * replaced under them.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {
// A clip far shorter than a frame would otherwise fire its events thousands
// of times in one step; past this many passes the oldest ones are skipped.
constexpr int64_t kMaxPassesPerStep = 1000;

// Returned by reference from the name getters when there is no state, so it has to outlive their
// callers.
const std::string kEmpty;

const char* KindName(AnimatorParameterKind k) {
    switch (k) {
        case AnimatorParameterKind::Float:
            return "float";
        case AnimatorParameterKind::Int:
            return "int";
        case AnimatorParameterKind::Bool:
            return "bool";
        case AnimatorParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}

// A negative length counts as 0 here, so callers only have the zero case to handle; Resolve logs
// such a length.
float ClipLength(const AnimatorState& s) {
    return std::max(0.0f, s.clipLength);
}
// An event placed outside the clip moves to the nearest end: in a 2 second clip, time 5 fires at 2
// and time -1 fires on entry.
float EventTime(const AnimatorState& s, const AnimationEvent& e) {
    return Clamp(e.time, 0.0f, ClipLength(s));
}

// Position along the clip from 0 to 1. A looping 2 second clip at time 5 has made 2.5 passes and
// gives 0.5; without looping it stays at 1. A clip of no length counts as finished, which also
// avoids dividing by zero.
float PhaseOf(const AnimatorState* s, double time) {
    if (!s) return 0;
    float length = ClipLength(*s);
    if (length <= 0) return 1;
    if (!s->loop) return static_cast<float>(std::min(1.0, time / length));
    double passes = time / length;
    return static_cast<float>(passes - std::floor(passes));
}

// Calls `visit` with each argument kind of an operation signature such as "(int,bool)".
template <class Visit>
void ForEachSignatureKind(std::string_view sig, Visit&& visit) {
    if (sig.size() < 2) return;
    // Drops the brackets: "(int,bool)" becomes "int,bool", and "()" becomes empty, so nothing is
    // visited. Blanks are not trimmed, so a kind has to follow its comma directly.
    sig = sig.substr(1, sig.size() - 2);
    while (!sig.empty()) {
        size_t comma = sig.find(',');
        // With no comma left, substr takes the whole rest, which is the last kind.
        visit(sig.substr(0, comma));
        if (comma == std::string_view::npos) break;
        sig.remove_prefix(comma + 1);
    }
}

// Puts a copy of `e` at `slot`, assigning over an earlier copy where there is
// one, so that its strings reuse their storage.
void CopyEventTo(std::vector<AnimationEvent>& list, size_t slot, const AnimationEvent& e) {
    if (slot < list.size()) {
        list[slot] = e;
    } else {
        list.push_back(e);
    }
}

// Strings have their own overload: where the slot already holds a string, assigning to that string
// reuses its storage, while assigning the whole variant from a new ActionArg would bring a fresh
// one.
void SetArg(std::vector<ActionArg>& args, size_t slot, const std::string& value) {
    if (slot < args.size()) {
        if (auto* held = std::get_if<std::string>(&args[slot])) {
            *held = value;
        } else {
            args[slot] = value;
        }
    } else {
        args.emplace_back(value);
    }
}

void SetArg(std::vector<ActionArg>& args, size_t slot, ActionArg value) {
    if (slot < args.size()) {
        args[slot] = std::move(value);
    } else {
        args.push_back(std::move(value));
    }
}
}  // namespace

// Lends out the animator's kept storage for one firing and takes it back
// after; a firing inside another (an event that steps the same animator)
// finds it lent and makes do with storage of its own.
// One home for every animator's event lists: an animator made in play finds
// lists that earlier ones grew. A loan taken inside another (an event that
// makes an animator fire) finds the home empty and grows lists of its own.
Animator::Scratch& Animator::SharedScratch() {
    static Scratch scratch;
    return scratch;
}

// The swap leaves the home with this loan's empty lists. std::swap works by moving, which matters
// because Scratch's copy operations carry nothing over.
Animator::ScratchLoan::ScratchLoan(Scratch& home) : home_(home) {
    std::swap(lists_, home_);
}
// Loans end in reverse order. An inner loan first leaves its own lists in the home; the outer one
// then swaps the original lists back and frees the inner ones with itself.
Animator::ScratchLoan::~ScratchLoan() {
    std::swap(lists_, home_);
}

void Animator::Reflect(FieldVisitor& v) {
    Field(v, "controller", controller);
    Field(v, "speed", speed);
}

// The state is entered again even when the same set-up is still bound, which is what restarts the
// machine after a disable. If EnsureBound has just bound it, the state is entered twice, but the
// entry events are a pending flag and still fire once, in the next Advance.
void Animator::OnEnable() {
    engine().animation().Add(this);
    EnsureBound();
    if (AnimatorController* setup = currentController())
        EnterState(setup->defaultStateIndex(), 0, false);
}

void Animator::OnDisable() {
    engine().animation().Remove(this);
}

// --- set-up -------------------------------------------------------------

void Animator::SetController(AnimatorController* setup) {
    controller = setup;
    EnsureBound();
}

// The set-up is found through its id on each call instead of through a kept pointer, so the result
// can be null even while bound_ is true. Binding happens lazily here, hence the const_cast.
AnimatorController* Animator::currentController() const {
    const_cast<Animator*>(this)->EnsureBound();
    return bound_ ? static_cast<AnimatorController*>(tracking::Lookup(boundId_)) : nullptr;
}

bool Animator::Runs(const AnimatorController* setup) const {
    return setup && currentController() == setup;
}

// Compares ids, so assigning the same set-up again keeps state and values. A null controller
// unbinds once, after which bound_ is false and further calls return early.
void Animator::EnsureBound() {
    AnimatorController* wanted = controller.get();
    if (wanted ? (bound_ && boundId_ == wanted->trackId()) : !bound_) return;
    Bind(wanted);
}

void Animator::Bind(AnimatorController* setup) {
    // The old values move to the spare list, whose storage the new ones take:
    // from the second swap of a set-up on, binding takes no memory.
    std::vector<Value>& old = spareValues_;
    old.swap(values_);
    // After the swap this list holds values from the set-up before the last one; they must go, or
    // they would mix with the new ones.
    values_.clear();
    bound_ = setup != nullptr;
    boundId_ = setup ? setup->trackId() : TrackId{};
    state_ = -1;
    previousState_ = -1;
    blendDuration_ = blendElapsed_ = 0;
    // Also counts when the set-up is cleared and no state gets entered below, so an event that
    // removes the set-up still stops the firing loop that called it.
    ++serial_;
    if (!setup) return;
    for (const AnimatorParameter& p : setup->parameters) {
        if (std::any_of(values_.begin(), values_.end(),
                        [&](const Value& v) { return v.name == p.name; }))
            continue;  // a repeated name: the first one counts
        // Only a Bool takes defaultBool; a trigger starts unset whatever its data says.
        Value v{p.name, p.kind, p.defaultFloat, p.defaultInt,
                p.kind == AnimatorParameterKind::Bool && p.defaultBool};
        // Both name and kind must match for a value to carry over: a Float "speed" of 3 survives
        // into a set-up with a Float "speed", but an Int "speed" there starts at its default.
        // Passing through a null controller empties the list, so nothing carries over after that.
        for (const Value& o : old)
            if (o.name == v.name && o.kind == v.kind) v = o;
        values_.push_back(std::move(v));
    }
    EnterState(setup->defaultStateIndex(), 0, false);
}

// --- parameters ---------------------------------------------------------

void Animator::WarnOnce(std::string_view name, const std::string& text) const {
    // The name alone is the key, whatever the call was: once Play has warned about "Run", a later
    // SetBool on an unknown "Run" is silent.
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.emplace_back(name);
    log::Warning("Animator " + object().path() + ": " + text);
}

const Animator::Value* Animator::FindValue(std::string_view name, AnimatorParameterKind kind,
                                           const char* verb) const {
    // Binding has to come first, so that a controller assigned just before this call already has
    // its values in the list.
    const_cast<Animator*>(this)->EnsureBound();
    if (!bound_) {
        WarnOnce(name, std::string(verb) + " \"" + std::string(name) + "\" with no set-up.");
        return nullptr;
    }
    for (const Value& v : values_) {
        if (v.name != name) continue;
        // GetBool may read a trigger, but SetBool may not write one, which is why the verb takes
        // part in the test and must be spelled exactly so.
        bool fits = v.kind == kind || (kind == AnimatorParameterKind::Bool &&
                                       v.kind == AnimatorParameterKind::Trigger &&
                                       std::string_view(verb) == "GetBool");
        if (fits) return &v;
        WarnOnce(name, std::string(verb) + " \"" + std::string(name) + "\": it is a " +
                           KindName(v.kind) + " parameter.");
        // Names are unique in values_, so a wrong kind ends the search.
        return nullptr;
    }
    AnimatorController* setup = static_cast<AnimatorController*>(tracking::Lookup(boundId_));
    WarnOnce(name, std::string(verb) + " \"" + std::string(name) + "\": set-up " +
                       (setup ? setup->object().path() : std::string("?")) +
                       " has no such parameter.");
    return nullptr;
}

Animator::Value* Animator::FindValue(std::string_view name, AnimatorParameterKind kind,
                                     const char* verb) {
    return const_cast<Value*>(static_cast<const Animator*>(this)->FindValue(name, kind, verb));
}

void Animator::SetFloat(std::string_view name, float value) {
    // FindValue has already handled the warning when it returns null, so the setters drop the
    // write and the getters return 0 or false.
    if (Value* v = FindValue(name, AnimatorParameterKind::Float, "SetFloat")) v->f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = FindValue(name, AnimatorParameterKind::Float, "GetFloat");
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = FindValue(name, AnimatorParameterKind::Int, "SetInteger")) v->i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = FindValue(name, AnimatorParameterKind::Int, "GetInteger");
    return v ? v->i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = FindValue(name, AnimatorParameterKind::Bool, "SetBool")) v->b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = FindValue(name, AnimatorParameterKind::Bool, "GetBool");
    return v && v->b;
}
void Animator::SetTrigger(std::string_view name) {
    // A trigger is a flag, not a counter: setting it twice before a transition takes it still
    // allows only one transition.
    if (Value* v = FindValue(name, AnimatorParameterKind::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = FindValue(name, AnimatorParameterKind::Trigger, "ResetTrigger")) v->b = false;
}
bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureBound();
    return std::any_of(values_.begin(), values_.end(),
                       [&](const Value& v) { return v.name == name; });
}

// --- state --------------------------------------------------------------

const AnimatorState* Animator::state() const {
    AnimatorController* setup = currentController();
    // The index is checked on each call because the set-up's state list may have become shorter
    // since the state was entered, and state_ is -1 for a set-up without states.
    if (!setup || state_ < 0 || state_ >= static_cast<int>(setup->states.size())) return nullptr;
    return &setup->states[state_];
}

const std::string& Animator::currentStateName() const {
    const AnimatorState* s = state();
    return s ? s->name : kEmpty;
}

bool Animator::IsInState(std::string_view name) const {
    const AnimatorState* s = state();
    return s && s->name == name;
}

float Animator::stateTime() const {
    return state() ? static_cast<float>(time_) : 0.0f;
}

float Animator::normalizedTime() const {
    const AnimatorState* s = state();
    if (!s) return 0;
    float length = ClipLength(*s);
    // time_ is not capped at the clip's end, so this passes 1 for clips that don't loop too. A
    // clip of no length gives 1, which lets exit times up to 1 pass at once.
    return length > 0 ? static_cast<float>(time_ / length) : 1.0f;
}

float Animator::clipPhase() const {
    return PhaseOf(state(), time_);
}

const std::string& Animator::previousStateName() const {
    AnimatorController* setup = currentController();
    if (!isBlending() || !setup || previousState_ < 0 ||
        previousState_ >= static_cast<int>(setup->states.size()))
        return kEmpty;
    return setup->states[previousState_].name;
}

float Animator::previousClipPhase() const {
    AnimatorController* setup = currentController();
    if (!isBlending() || !setup || previousState_ < 0 ||
        previousState_ >= static_cast<int>(setup->states.size()))
        return 0;
    return PhaseOf(&setup->states[previousState_], previousTime_);
}

float Animator::blendWeight() const {
    // isBlending requires a duration above 0, so the division is sound: 0.1 seconds into a 0.4
    // second fade gives 0.25.
    return isBlending() ? Clamp01(blendElapsed_ / blendDuration_) : 1.0f;
}

void Animator::Play(std::string_view name) {
    AnimatorController* setup = currentController();
    int s = setup ? setup->FindState(name) : -1;
    if (s < 0) {
        WarnOnce(name, "Play \"" + std::string(name) + "\": no such state in the set-up.");
        return;
    }
    // Playing the current state restarts it from time 0, and without a fade. An unknown name has
    // returned above and leaves the current state running.
    EnterState(s, 0, false);
}

void Animator::SetChildActive(int index, bool active) {
    // The index is raised to 0 before the cast, since a negative one would turn into a huge
    // size_t; the test below still rejects it.
    SceneObject* c = object().child(static_cast<size_t>(std::max(0, index)));
    if (index < 0 || !c) {
        log::Warning("Animator " + object().path() + ": SetChildActive(" + std::to_string(index) +
                     "): no such child.");
        return;
    }
    c->SetActive(active);
}

void Animator::EnterState(int s, float blendSeconds, bool fireEntryEventsNow) {
    // A fade needs a state to fade from, so the first entry after a bind is a hard cut. Starting a
    // fade during another one drops the older previous state; only one is kept.
    if (blendSeconds > 0 && state_ >= 0) {
        previousState_ = state_;
        previousTime_ = time_;
        blendDuration_ = blendSeconds;
        blendElapsed_ = 0;
    } else {
        previousState_ = -1;
        blendDuration_ = blendElapsed_ = 0;
    }
    state_ = s;
    time_ = 0;
    ++serial_;
    // Set before the optional call below, which clears it. When the caller does not fire at once,
    // the next Advance does.
    entryEventsPending_ = true;
    if (fireEntryEventsNow) FireEntryEvents();
}

// --- stepping -----------------------------------------------------------

void Animator::Advance(float dt) {
    EnsureBound();
    if (!state()) return;
    const uint64_t serial = serial_;
    if (entryEventsPending_) {
        FireEntryEvents();
        // An entry event may have changed the state or disabled the animator. The step then ends,
        // and dt is not spent on the new state.
        if (serial_ != serial || !isActiveAndEnabled()) return;
    }
    dt = std::max(0.0f, dt);
    if (isBlending()) {
        // The fade runs on plain game time, while the clip being faded out keeps moving at its own
        // state's speed times the animator's.
        blendElapsed_ += dt;
        if (const AnimatorController* setup = currentController())
            previousTime_ +=
                dt * std::max(0.0f, setup->states[previousState_].speed) * std::max(0.0f, speed);
    }
    const AnimatorState& s = *state();
    const double from = time_;
    // Both speeds multiply and negative ones count as 0, so time never runs backwards: dt 0.5 with
    // state speed 2 and animator speed 0.5 adds 0.5 clip seconds.
    const double to =
        from + static_cast<double>(dt) * std::max(0.0f, s.speed) * std::max(0.0f, speed);
    // Stored before the events run, so that they read the new time, and so that the time 0 set by
    // an event calling Play is not overwritten.
    time_ = to;
    FireEventsBetween(from, to);
    if (serial_ != serial || !isActiveAndEnabled()) return;
    EvaluateTransitions();
}

void Animator::FireEntryEvents() {
    // Cleared first, so that an event which steps this animator again does not fire the entry
    // events a second time.
    entryEventsPending_ = false;
    const AnimatorState* s = state();
    if (!s) return;
    const uint64_t serial = serial_;
    // Copies: an event may run any game code, and the set-up's lists must not
    // be read through while it does.
    ScratchLoan loan(SharedScratch());
    std::vector<AnimationEvent>& events = loan.lists().due;
    size_t count = 0;
    // Times are clamped, so this takes events with negative times too, and every event of a clip
    // with no length.
    for (const AnimationEvent& e : s->events)
        if (EventTime(*s, e) <= 0) CopyEventTo(events, count++, e);
    // Runs to count, not to the list's size, because the lent list may still hold copies from
    // earlier firings behind the new ones.
    for (size_t k = 0; k < count; ++k) {
        FireEvent(events[k], loan.lists().args);
        if (serial_ != serial || !isActiveAndEnabled()) return;
    }
}

void Animator::FireEventsBetween(double from, double to) {
    const AnimatorState* s = state();
    // With no time passed, as at speed 0, there is nothing to cross.
    if (!s || s->events.empty() || to <= from) return;
    const double length = ClipLength(*s);
    if (length <= 0) return;  // a clip of no length fires everything on entry

    const bool loop = s->loop;
    int64_t firstPass = static_cast<int64_t>(std::floor(from / length));
    int64_t lastPass = static_cast<int64_t>(std::floor(to / length));
    if (!loop) {
        // Without looping only pass 0 exists. In a 2 second clip, a step from 1.9 to 2.3 fires an
        // event at 2, and later steps find nothing.
        firstPass = 0;
        lastPass = 0;
    } else if (lastPass - firstPass >= kMaxPassesPerStep) {
        // The fixed key makes this warning appear once per animator, not once per state.
        WarnOnce("#passes", "state \"" + s->name + "\" wrapped " +
                                std::to_string(lastPass - firstPass) +
                                " times in one step; only the last passes fire their events.");
        // With lastPass 5000 this gives 4001, and the loop below starts one pass earlier, at 4000.
        firstPass = lastPass - kMaxPassesPerStep + 1;
    }
    // An event at the very end of one pass and one at time 0 of the next fall on
    // the same instant; passes in order put the end first. One pass early guards
    // against rounding in the division above.
    const std::vector<int>& order = currentController()->eventOrder(state_);
    ScratchLoan loan(SharedScratch());
    std::vector<AnimationEvent>& due = loan.lists().due;  // copies, as in FireEntryEvents
    size_t count = 0;
    for (int64_t pass = std::max<int64_t>(0, firstPass - 1); pass <= lastPass; ++pass) {
        for (int i : order) {
            if (i >= static_cast<int>(s->events.size())) continue;  // edited without Invalidate
            const AnimationEvent& e = s->events[i];
            double at = static_cast<double>(pass) * length + EventTime(*s, e);
            // The start is excluded and the end included, so an event exactly on the border of two
            // steps fires once, and one at time 0 of pass 0 is left to FireEntryEvents. With
            // length 1 and a step from 0.9 to 2.1, an event at 0.5 fires once, at 1.5, and one at
            // 0 fires at 1 and at 2.
            if (at > from && at <= to) CopyEventTo(due, count++, e);
        }
    }
    const uint64_t serial = serial_;
    for (size_t k = 0; k < count; ++k) {
        FireEvent(due[k], loan.lists().args);
        if (serial_ != serial || !isActiveAndEnabled()) return;
    }
}

// Looks for the operation only to learn its signature, which decides the arguments; the call
// itself goes by name through InvokeOperation.
void Animator::FireEvent(const AnimationEvent& e, std::vector<ActionArg>& args) {
    SceneObject& o = object();
    const OperationInfo* op = nullptr;
    for (auto& c : o.components()) {
        // An empty component name accepts any component, so the first one that has the operation
        // supplies the signature.
        if (!e.component.empty() && e.component != c->typeName()) continue;
        const TypeInfo* type = c->type();
        if (type && (op = type->FindOperation(e.operation))) break;
    }
    size_t count = 0;
    if (op) {
        // Each argument is chosen by its kind, not its position: "(int,int)" receives intParameter
        // twice. A kind not listed here gets an empty object handle.
        ForEachSignatureKind(op->signature, [&](std::string_view kind) {
            if (kind == "int")
                SetArg(args, count++, e.intParameter);
            else if (kind == "float")
                SetArg(args, count++, e.floatParameter);
            else if (kind == "string")
                SetArg(args, count++, e.stringParameter);
            else if (kind == "bool")
                SetArg(args, count++, e.boolParameter);
            else
                SetArg(args, count++, Handle<SceneObject>());
        });
    } else if (e.operation == "SetActive") {
        // No component declares this operation, so there is no signature to read and its one
        // argument is given here.
        SetArg(args, count++, e.boolParameter);
    }
    // Cuts off arguments left from an earlier call that took more.
    args.resize(count);
    InvokeOperation(o, e.component, e.operation, args);
}

bool Animator::ConditionHolds(const AnimatorController::ResolvedCondition& c) const {
    // Values are looked up by name: a set-up that repeats a name has one value
    // for it, so set-up indices and value indices need not line up.
    const AnimatorController* setup = currentController();
    const std::string& name = setup->parameters[c.parameter].name;
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const Value& v) { return v.name == name; });
    // Possible when a parameter was added to the set-up after binding; the condition then fails.
    if (it == values_.end()) return false;
    const Value& v = *it;
    // Int values are compared as floats with the float threshold, so whole numbers beyond 16777216
    // may be rounded.
    const float number = v.kind == AnimatorParameterKind::Int ? static_cast<float>(v.i) : v.f;
    switch (c.mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::Trigger:
            return v.b;
        case AnimatorConditionMode::IfNot:
            return !v.b;
        case AnimatorConditionMode::Greater:
            return number > c.threshold;
        case AnimatorConditionMode::Less:
            return number < c.threshold;
        case AnimatorConditionMode::Equals:
            return number == c.threshold;
        case AnimatorConditionMode::NotEqual:
            return number != c.threshold;
    }
    return false;
}

bool Animator::EvaluateTransitions() {
    AnimatorController* setup = currentController();
    if (!setup || state_ < 0) return false;
    // Counts whole passes, so an exit time of 0.9 on a 2 second clip opens at 1.8 seconds and
    // stays open in later passes of a loop.
    const float nt = normalizedTime();
    // Two rounds over the same list put the "Any" transitions ahead of the state's own, wherever
    // they stand in the set-up.
    for (const bool anyRound : {true, false}) {
        for (const auto& rt : setup->resolvedTransitions()) {
            const bool any = rt.from == AnimatorController::kAny;
            if (any != anyRound || (!any && rt.from != state_)) continue;
            const AnimatorTransition& t = setup->transitions[rt.transition];
            if (any && rt.to == state_ && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && nt < t.exitTime) continue;
            if (!std::all_of(rt.conditions.begin(), rt.conditions.end(),
                             [&](const auto& c) { return ConditionHolds(c); }))
                continue;
            // Triggers are consumed before the state is entered, because the entry events run
            // inside EnterState and may set the same trigger again; clearing it afterwards would
            // lose that. This goes by the parameter's kind, so a trigger tested with If is
            // consumed as well.
            for (const auto& c : rt.conditions) {
                const AnimatorParameter& p = setup->parameters[c.parameter];
                if (p.kind != AnimatorParameterKind::Trigger) continue;
                for (Value& v : values_)
                    if (v.name == p.name) v.b = false;
            }
            EnterState(rt.to, t.duration, true);
            // Leaves at once: entry events may have swapped the set-up, so rt and t are not to be
            // read after EnterState.
            return true;
        }
    }
    return false;
}

}  // namespace tt
