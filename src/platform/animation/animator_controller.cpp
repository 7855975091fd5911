/*
 * Holds the level data of an animation set-up and turns its names into indices for the animator.
 * Reflect exchanges the fields with a visitor and marks the resolved data as stale. The getters
 * for the default state, the transitions and the event order call Resolve, which rebuilds all
 * three together if needed and logs mistakes in the data. Faulty transitions are left out there,
 * so the animator can use the remaining indices without checking names again.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {
// NameOf picks an entry by the enum's number, so the order here and in ConditionModeNames has to
// follow the enums.
const std::vector<std::string>& ParameterKindNames() {
    static const std::vector<std::string> names = {"Float", "Int", "Bool", "Trigger"};
    return names;
}
const std::vector<std::string>& ConditionModeNames() {
    static const std::vector<std::string> names = {"If",     "IfNot",    "Greater", "Less",
                                                   "Equals", "NotEqual", "Trigger"};
    return names;
}

// A number outside the list is shown as such, for example "#9", so a bad enum value can still be
// logged.
std::string NameOf(const std::vector<std::string>& names, int i) {
    return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : "#" + std::to_string(i);
}

// A trigger can be tested with If, IfNot or Trigger, but a Bool not with Trigger. A mode outside
// the enum fits nothing, which makes Resolve leave its transition out.
bool ModeFitsKind(AnimatorConditionMode mode, AnimatorParameterKind kind) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return kind == AnimatorParameterKind::Bool || kind == AnimatorParameterKind::Trigger;
        case AnimatorConditionMode::Trigger:
            return kind == AnimatorParameterKind::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return kind == AnimatorParameterKind::Float || kind == AnimatorParameterKind::Int;
    }
    return false;
}
}  // namespace

void AnimatorParameter::Reflect(FieldVisitor& v) {
    Field(v, "name", name);
    EnumField(v, "kind", kind, ParameterKindNames());
    Field(v, "defaultFloat", defaultFloat);
    Field(v, "defaultInt", defaultInt);
    Field(v, "defaultBool", defaultBool);
}

void AnimationEvent::Reflect(FieldVisitor& v) {
    Field(v, "time", time);
    Field(v, "operation", operation);
    Field(v, "component", component);
    Field(v, "intParameter", intParameter);
    Field(v, "floatParameter", floatParameter);
    Field(v, "stringParameter", stringParameter);
    Field(v, "boolParameter", boolParameter);
}

void AnimatorState::Reflect(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "clipLength", clipLength);
    Field(v, "loop", loop);
    Field(v, "speed", speed);
    Field(v, "events", events);
}

void AnimatorCondition::Reflect(FieldVisitor& v) {
    Field(v, "parameter", parameter);
    EnumField(v, "mode", mode, ConditionModeNames());
    Field(v, "threshold", threshold);
}

// States are given by name, so reordering the states list does not break a transition; Resolve
// looks the names up.
void AnimatorTransition::Reflect(FieldVisitor& v) {
    Field(v, "from", from);
    Field(v, "to", to);
    Field(v, "conditions", conditions);
    Field(v, "hasExitTime", hasExitTime);
    Field(v, "exitTime", exitTime);
    Field(v, "duration", duration);
    Field(v, "canTransitionToSelf", canTransitionToSelf);
}

// The flag is cleared even if the visitor only reads. That costs another Resolve at the next
// getter, which also logs its warnings again.
void AnimatorController::Reflect(FieldVisitor& v) {
    Field(v, "parameters", parameters);
    Field(v, "defaultState", defaultState);
    Field(v, "states", states);
    Field(v, "transitions", transitions);
    resolved_ = false;  // the fields may have just been written
}

// Returns the first match, so a state that repeats an earlier name can't be reached by name.
// Resolve uses this to detect repeats.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Gives -1 for a set-up without states, which the animator takes as having no current state.
int AnimatorController::defaultStateIndex() const {
    Resolve();
    return defaultIndex_;
}

const std::vector<AnimatorController::ResolvedTransition>& AnimatorController::resolvedTransitions()
    const {
    Resolve();
    return resolvedTransitions_;
}

// The order holds indices into the state's events, sorted by time. A state index out of range gets
// a shared empty list, so the returned reference is valid in either case.
const std::vector<int>& AnimatorController::eventOrder(int state) const {
    static const std::vector<int> kNone;
    Resolve();
    return state >= 0 && state < static_cast<int>(eventOrder_.size()) ? eventOrder_[state] : kNone;
}

// Resolves the scene's set-ups in one go, so that mistakes in the data are logged now and not when
// an animator first uses them.
void ResolveAnimatorControllers(const Scene& scene) {
    for (const Component* c : scene.ComponentsOfType<AnimatorController>())
        if (c) static_cast<const AnimatorController*>(c)->Resolve();
}

// Const because it only fills in derived data; the level data itself is left as it was, mistakes
// included.
void AnimatorController::Resolve() const {
    if (resolved_) return;
    resolved_ = true;
    const std::string where = "Animation set-up " + object().path();
    auto warn = [&](const std::string& what) { log::Warning(where + ": " + what); };

    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        // FindState gives the first holder of a name: with "Run" at 0 and 3, it returns 0 for the
        // state at 3, which marks that one as the repeat.
        if (FindState(s.name) != static_cast<int>(i))
            warn("states[" + std::to_string(i) + "] repeats the name \"" + s.name +
                 "\"; the first one is used.");
        if (s.clipLength < 0)
            warn("states[" + std::to_string(i) + "] has a negative clipLength; it is played as 0.");
        if (s.speed < 0)
            warn("states[" + std::to_string(i) + "] has a negative speed; it is played as 0.");
        for (size_t e = 0; e < s.events.size(); ++e)
            if (s.events[e].time < 0 || s.events[e].time > std::max(0.0f, s.clipLength))
                warn("states[" + std::to_string(i) + "].events[" + std::to_string(e) +
                     "] lies outside the clip; it fires at the nearest end.");
    }

    // Starts again with one empty list per state, so nothing remains from an earlier resolve.
    eventOrder_.assign(states.size(), {});
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        std::vector<int>& order = eventOrder_[i];
        for (size_t e = 0; e < s.events.size(); ++e) order.push_back(static_cast<int>(e));
        // Stable, so events at the same time fire in list order: times 0.5, 0.2, 0.5 give 1, 0, 2.
        // Sorting by the unclamped time is enough, since clamping never reverses two events.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return s.events[a].time < s.events[b].time; });
    }

    // The first parameter can't repeat an earlier one, so this starts at 1.
    for (size_t i = 1; i < parameters.size(); ++i)
        if (FindParameter(parameters[i].name) != static_cast<int>(i))
            warn("parameters[" + std::to_string(i) + "] repeats the name \"" + parameters[i].name +
                 "\"; the first one is used.");

    // The first state is the fallback, used when no default is named or the named one is unknown;
    // an empty name is not worth a warning.
    defaultIndex_ = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        int d = FindState(defaultState);
        if (d < 0 && !states.empty())
            warn("defaultState \"" + defaultState + "\" is not a state; \"" + states[0].name +
                 "\" is used.");
        if (d >= 0) defaultIndex_ = d;
    }

    resolvedTransitions_.clear();
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string at = "transitions[" + std::to_string(i) + "]";
        ResolvedTransition r{kAny, FindState(t.to), static_cast<int>(i), {}};
        // "Any" is a reserved word here: a state with that name can't be given as the start of a
        // transition, since it would mean every state.
        if (t.from != "Any") {
            r.from = FindState(t.from);
            if (r.from < 0) {
                warn(at + " starts from unknown state \"" + t.from + "\"; it is left out.");
                continue;
            }
        }
        if (r.to < 0) {
            warn(at + " goes to unknown state \"" + t.to + "\"; it is left out.");
            continue;
        }
        bool ok = true;
        // Stops at the first bad condition, so a transition logs at most one of them.
        for (size_t c = 0; c < t.conditions.size() && ok; ++c) {
            const AnimatorCondition& cond = t.conditions[c];
            int p = FindParameter(cond.parameter);
            if (p < 0) {
                warn(at + ".conditions[" + std::to_string(c) + "] names unknown parameter \"" +
                     cond.parameter + "\"; the transition is left out.");
                // The whole transition goes, not just the condition; without one of its conditions
                // it would be taken more easily than the data says.
                ok = false;
            } else if (!ModeFitsKind(cond.mode, parameters[p].kind)) {
                warn(at + ".conditions[" + std::to_string(c) + "] tests \"" + cond.parameter +
                     "\" as " + NameOf(ConditionModeNames(), static_cast<int>(cond.mode)) +
                     ", which does not fit a " +
                     NameOf(ParameterKindNames(), static_cast<int>(parameters[p].kind)) +
                     "; the transition is left out.");
                ok = false;
            } else {
                r.conditions.push_back({p, cond.mode, cond.threshold});
            }
        }
        // The order of the list is kept, because the animator takes the first transition that
        // holds. Each entry also carries its original index: if number 1 of three is left out, the
        // entries still point at 0 and 2.
        if (ok) resolvedTransitions_.push_back(std::move(r));
    }
}

}  // namespace tt
