// Animator: the animation state machine of one animated object. It runs the
// set-up named by `controller` (an AnimatorController, level data), keeps the
// parameter values, plays the current state's clip in game time, fires the
// clip's events on its own object and takes the set-up's transitions.
//
// Rules the game leans on:
// - Setting the set-up that already runs changes nothing (callers may do it
//   every frame). Another set-up starts at its default state; parameters whose
//   name and kind also exist in the new set-up keep their values (a pending
//   trigger stays pending), the others take the new set-up's defaults.
// - A trigger stays set until a transition that tests it is taken (which
//   consumes it) or it is reset.
// - Each frame: the clip advances, events whose time the clip passes fire (one
//   call per pass, so a looping clip that wraps several times in one frame
//   fires each pass), then at most one transition is taken: the "Any"
//   transitions first, then those of the current state, in set-up order.
// - Events at time 0 fire in the frame the state is entered; events at the
//   clip's end fire once the clip reaches it (every pass for a looping clip).
// - Disabling the animator (or deactivating its object) and enabling it again
//   starts over at the default state; parameter values are kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator : public ComponentOf<Animator> {
public:
    TT_COMPONENT(Animator);

    Handle<AnimatorController> controller;  // the set-up; may be swapped at run time
    float speed = 1;                        // playback rate of the whole machine (0 or more)

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Set-up
    void SetController(AnimatorController* setup);     // same set-up again: nothing happens
    AnimatorController* currentController() const;     // what runs now, or null
    bool Runs(const AnimatorController* setup) const;  // is this the set-up that runs?

    // Parameters. Unknown names and kind mismatches are logged once per name and ignored.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // also reads whether a trigger is set
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Current state, for the game and for posing figures
    const std::string& currentStateName() const;  // empty when no set-up runs
    bool IsInState(std::string_view name) const;
    float stateTime() const;            // clip seconds since the state was entered (passes counted)
    float normalizedTime() const;       // stateTime over clip length: 2.5 is halfway into pass 3
    float clipPhase() const;            // where the pose is along the clip, 0..1
    void Play(std::string_view state);  // jumps to a state at time 0 (events at 0 fire next step)

    // Cross-fade after a transition with a duration (posing only: the logic has
    // already moved to the new state).
    bool isBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }
    const std::string& previousStateName() const;  // the state faded out, while blending
    float previousClipPhase() const;
    float blendWeight() const;  // weight of the current state, 1 when not blending

    // Shows or hides a child of the animated object (for clips that show a
    // message for their length).
    void SetChildActive(int index, bool active);

    // Advances the machine by `dt` game seconds; AnimationSystem calls it.
    void Advance(float dt);

private:
    struct Value {
        std::string name;
        AnimatorParameterKind kind;
        float f = 0;
        int i = 0;
        bool b = false;
    };

    void EnsureBound();
    void Bind(AnimatorController* setup);
    void EnterState(int state, float blendSeconds, bool fireEntryEventsNow);
    void FireEntryEvents();
    void FireEventsBetween(double from, double to);
    void FireEvent(const AnimationEvent& e, std::vector<ActionArg>& args);  // args: storage to use
    bool EvaluateTransitions();
    bool ConditionHolds(const AnimatorController::ResolvedCondition& c) const;
    Value* FindValue(std::string_view name, AnimatorParameterKind kind, const char* verb);
    const Value* FindValue(std::string_view name, AnimatorParameterKind kind,
                           const char* verb) const;
    void WarnOnce(std::string_view name, const std::string& text) const;
    const AnimatorState* state() const;

    std::vector<Value> values_;
    std::vector<Value> spareValues_;  // see Bind
    TrackId boundId_;                 // the set-up the values and the state belong to
    bool bound_ = false;
    int state_ = -1;
    double time_ = 0;  // clip seconds in the current state
    bool entryEventsPending_ = false;
    uint64_t serial_ = 0;  // moves on at every state entry, so events can tell
    int previousState_ = -1;
    double previousTime_ = 0;
    float blendDuration_ = 0;
    float blendElapsed_ = 0;
    mutable std::vector<std::string> warned_;

    // Storage for firing events, kept from frame to frame so that firing
    // allocates nothing; a copy of the animator starts with none.
    struct Scratch {
        Scratch() = default;
        Scratch(const Scratch&) {}
        Scratch& operator=(const Scratch&) { return *this; }
        Scratch(Scratch&&) noexcept = default;
        Scratch& operator=(Scratch&&) noexcept = default;
        std::vector<AnimationEvent> due;  // copies of the events to fire
        std::vector<ActionArg> args;      // the arguments of one call
    };
    class ScratchLoan {
    public:
        explicit ScratchLoan(Scratch& home);
        ~ScratchLoan();
        ScratchLoan(const ScratchLoan&) = delete;
        ScratchLoan& operator=(const ScratchLoan&) = delete;
        Scratch& lists() { return lists_; }

    private:
        Scratch& home_;
        Scratch lists_;
    };
    static Scratch& SharedScratch();
};

}  // namespace tt
