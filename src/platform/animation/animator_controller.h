// AnimatorController: an animation set-up as level data. It sits on a set-up
// object of the level (usually inactive) and is shared by every Animator that
// names it: parameters with their defaults, states with a clip length and the
// events along the clip, and the transitions between states.
//
//   {"type": "AnimatorController", "fields": {
//     "parameters": [{"name": "speed", "kind": "Float"},
//                    {"name": "GoDigging", "kind": "Trigger"}],
//     "defaultState": "Idle",
//     "states": [{"name": "Idle", "clipLength": 1, "loop": true},
//                {"name": "Dig", "clipLength": 0.5, "loop": true},
//                {"name": "Walk", "clipLength": 0.8, "loop": true, "events": [
//                    {"time": 0.2, "operation": "PlayParticle", "intParameter": 1}]}],
//     "transitions": [
//         {"from": "Idle", "to": "Walk", "conditions": [
//             {"parameter": "speed", "mode": "Greater", "threshold": 0.1}]},
//         {"from": "Any", "to": "Dig", "conditions": [
//             {"parameter": "GoDigging", "mode": "Trigger"}]}]}}
//
// Names in the set-up (states, parameters) are resolved once, on first use;
// mistakes in them are logged with the set-up's path and the entry's index,
// and the faulty entry is left out, so one bad transition never stops a level.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

enum class AnimatorParameterKind { Float, Int, Bool, Trigger };

// How a condition tests its parameter. If / IfNot test a bool or a trigger
// ("Trigger" is If for a trigger, for readability); Greater / Less test a
// float or an int against the threshold; Equals / NotEqual test an int (or a
// float, exactly) against the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // bools only; triggers always start unset
    void Reflect(FieldVisitor& v);
};

// An event along a clip: at `time` seconds into the clip, `operation` is called
// on the animated object (on `component` if named, else on the first component
// that has it). Its arguments are taken from the parameter fields by kind, in
// the order the operation declares them: an int argument gets intParameter, a
// float floatParameter, a string stringParameter, a bool boolParameter.
struct AnimationEvent {
    float time = 0;         // seconds into the clip, 0..clipLength
    std::string operation;  // a registered operation of the animated object
    std::string component;  // optional: the component type that has it
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
    bool boolParameter = false;
    void Reflect(FieldVisitor& v);
};

struct AnimatorState {
    std::string name;
    float clipLength = 1;  // seconds at speed 1
    bool loop = false;     // a looping clip starts over at its end; else it holds its last pose
    float speed = 1;       // playback rate of this state (0 or more)
    std::vector<AnimationEvent> events;
    void Reflect(FieldVisitor& v);
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    void Reflect(FieldVisitor& v);
};

// A transition from `from` ("Any": from every state) to `to`, taken when all
// its conditions hold and, with hasExitTime, once the state's normalised time
// (passes counted, so 2.5 is halfway through the third pass) reaches exitTime.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;                // seconds of cross-fade, for posing only
    bool canTransitionToSelf = false;  // "Any" transitions only: may restart the current state
    void Reflect(FieldVisitor& v);
};

class Scene;

// Resolves every animation set-up in `scene` now, hidden ones and those of
// templates too, reporting their data problems: as a level loads rather than
// at a set-up's first use in play.
void ResolveAnimatorControllers(const Scene& scene);

class AnimatorController : public ComponentOf<AnimatorController> {
public:
    TT_COMPONENT(AnimatorController);

    std::vector<AnimatorParameter> parameters;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    void Reflect(FieldVisitor& v) override;

    // --- resolved form, read by Animator ---------------------------------
    struct ResolvedCondition {
        int parameter;  // index into parameters
        AnimatorConditionMode mode;
        float threshold;
    };
    struct ResolvedTransition {
        int from;  // state index, or kAny
        int to;
        int transition;  // index into transitions
        std::vector<ResolvedCondition> conditions;
    };
    static constexpr int kAny = -1;

    // Resolves names on first call; call Invalidate after editing the fields.
    void Resolve() const;
    void Invalidate() { resolved_ = false; }
    int defaultStateIndex() const;  // -1 when there are no states
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    // Valid until the next Invalidate; do not keep across frames.
    const std::vector<ResolvedTransition>& resolvedTransitions() const;
    const std::vector<int>& eventOrder(int state) const;  // event indices by time

private:
    mutable bool resolved_ = false;
    mutable int defaultIndex_ = -1;
    mutable std::vector<ResolvedTransition> resolvedTransitions_;
    mutable std::vector<std::vector<int>> eventOrder_;
};

}  // namespace tt
