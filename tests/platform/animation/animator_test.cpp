/*
 * Runs animators through an engine, mostly in steps of 1/8 s, and checks which state they are in
 * and which clip events they call. A test builds a setup of parameters, states and transitions,
 * hands it to NewAnimated, changes parameters and steps the engine. Events name an operation;
 * those that EventProbe offers end up in its list of calls, which the test compares with the
 * expected order. The step that enters a state leaves its time at 0, so a clip point at 0.5 s is
 * reached four steps later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/animation/animation_types.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registration.h"

namespace tt {
namespace {

// Receives the clip events the way the game's own receivers do.
class EventProbe : public ComponentOf<EventProbe> {
public:
    TT_COMPONENT(EventProbe);
    std::vector<std::string> calls;
    bool hideOnEvent = false;

    void PlayParticle(int index) { calls.push_back("PlayParticle(" + std::to_string(index) + ")"); }
    void HammerParticle() { calls.push_back("HammerParticle"); }
    void Mark(std::string word) { calls.push_back(word); }
    // Records the call before it deactivates the object, and does so from inside the animator's
    // own event, which is the case the panel test needs.
    void HideDesignPanel_OnEvent() {
        calls.push_back("Hide");
        object().SetActive(false);
    }
};

AnimatorState State(std::string name, float length, bool loop,
                    std::vector<AnimationEvent> events = {}) {
    AnimatorState s;
    s.name = std::move(name);
    s.clipLength = length;
    s.loop = loop;
    s.events = std::move(events);
    return s;
}

AnimationEvent Event(float time, std::string operation, int intParameter = 0) {
    AnimationEvent e;
    e.time = time;
    e.operation = std::move(operation);
    e.intParameter = intParameter;
    return e;
}

AnimatorTransition Transition(std::string from, std::string to,
                              std::vector<AnimatorCondition> conditions) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}

AnimatorParameter Parameter(std::string name, AnimatorParameterKind kind) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.kind = kind;
    return p;
}

class AnimatorTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.125f;  // exact in binary, so frame counts are exact

    void SetUp() override {
        RegisterAnimationTypes();
        TypeInfo& probeType = RegisterComponentType<EventProbe>();
        // Registered types outlive a single test while the fixture is built anew for each, so the
        // operations are added just the first time. The log is shared as well and is cleared
        // below, because one test counts its warnings.
        if (!probeType.FindOperation("PlayParticle")) {
            AddOperation(probeType, "PlayParticle", &EventProbe::PlayParticle);
            AddOperation(probeType, "HammerParticle", &EventProbe::HammerParticle);
            AddOperation(probeType, "Mark", &EventProbe::Mark);
            AddOperation(probeType, "HideDesignPanel_OnEvent",
                         &EventProbe::HideDesignPanel_OnEvent);
        }
        log::Clear();
    }

    AnimatorController* NewSetup(std::string name) {
        return scene.CreateObject(std::move(name), setups)->AddComponent<AnimatorController>();
    }

    // An animated object with a probe for its events, running `setup`.
    Animator* NewAnimated(AnimatorController* setup, std::string name = "Figure") {
        SceneObject* o = scene.CreateObject(std::move(name));
        // Replaced by each call, so probe shows the events of the latest animated object and not
        // of earlier ones still in the scene.
        probe = o->AddComponent<EventProbe>();
        Animator* a = o->AddComponent<Animator>();
        a->SetController(setup);
        return a;
    }

    // The character set-up: idle and walk on "speed", triggers into digging and back.
    AnimatorController* CharacterSetup() {
        AnimatorController* c = NewSetup("Character");
        c->parameters = {Parameter("speed", AnimatorParameterKind::Float),
                         Parameter("IdleIndex", AnimatorParameterKind::Float),
                         Parameter("GoIdle", AnimatorParameterKind::Trigger),
                         Parameter("GoDigging", AnimatorParameterKind::Trigger),
                         Parameter("GoHammerHit", AnimatorParameterKind::Bool)};
        // No defaultState is set, so the animator begins in the first state, Idle. Event times are
        // seconds into the clip.
        c->states = {State("Idle", 1, true),
                     State("Walk", 1, true,
                           {Event(0.25f, "PlayParticle", 1), Event(0.75f, "PlayParticle", 2)}),
                     State("Dig", 0.5f, true),
                     State("Hammer", 0.5f, true, {Event(0.25f, "HammerParticle")})};
        c->transitions = {
            Transition("Any", "Dig", {{"GoDigging", AnimatorConditionMode::Trigger, 0}}),
            Transition("Dig", "Idle", {{"GoIdle", AnimatorConditionMode::Trigger, 0}}),
            Transition("Idle", "Hammer", {{"GoHammerHit", AnimatorConditionMode::If, 0}}),
            Transition("Hammer", "Idle", {{"GoHammerHit", AnimatorConditionMode::IfNot, 0}}),
            Transition("Idle", "Walk", {{"speed", AnimatorConditionMode::Greater, 0.1f}}),
            Transition("Walk", "Idle", {{"speed", AnimatorConditionMode::Less, 0.1f}}),
        };
        return c;
    }

    // Declaration order matters: scene refers into engine, and setups is created through scene
    // while the fixture is constructed, ahead of SetUp.
    Engine engine{EngineConfig{12345, kStep}};
    Scene& scene = engine.scene();
    SceneObject* setups = scene.CreateObject("Setups");
    EventProbe* probe = nullptr;
};

TEST_F(AnimatorTest, transitions_follow_each_kind_of_parameter) {
    struct Case {
        const char* what;
        AnimatorParameterKind kind;
        AnimatorConditionMode mode;
        float threshold;
        void (*set)(Animator&);
    };
    // Each case pairs a condition that the parameter's default fails with a call that makes it
    // hold. The default number is 0, so Less uses -1 as its threshold: 0 is not below it, -2 is.
    // The last case shows that If accepts a trigger as well as a bool.
    const Case cases[] = {
        {"float greater", AnimatorParameterKind::Float, AnimatorConditionMode::Greater, 0.1f,
         [](Animator& a) { a.SetFloat("p", 1.41f); }},
        {"float less", AnimatorParameterKind::Float, AnimatorConditionMode::Less, -1,
         [](Animator& a) { a.SetFloat("p", -2); }},
        {"int equals", AnimatorParameterKind::Int, AnimatorConditionMode::Equals, 3,
         [](Animator& a) { a.SetInteger("p", 3); }},
        {"int not equal", AnimatorParameterKind::Int, AnimatorConditionMode::NotEqual, 0,
         [](Animator& a) { a.SetInteger("p", 2); }},
        {"bool if", AnimatorParameterKind::Bool, AnimatorConditionMode::If, 0,
         [](Animator& a) { a.SetBool("p", true); }},
        {"trigger", AnimatorParameterKind::Trigger, AnimatorConditionMode::Trigger, 0,
         [](Animator& a) { a.SetTrigger("p"); }},
        {"trigger as if", AnimatorParameterKind::Trigger, AnimatorConditionMode::If, 0,
         [](Animator& a) { a.SetTrigger("p"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatorController* setup = NewSetup(c.what);
        setup->parameters = {Parameter("p", c.kind)};
        setup->states = {State("A", 1, true), State("B", 1, true)};
        setup->transitions = {Transition("A", "B", {{"p", c.mode, c.threshold}})};
        Animator* a = NewAnimated(setup);
        engine.StepFrames(2);
        EXPECT_EQ(a->currentStateName(), "A") << "the default holds the condition false";
        c.set(*a);
        engine.Step();
        EXPECT_EQ(a->currentStateName(), "B");
    }
    // IfNot: the bool starts true by default and the transition waits for false.
    AnimatorController* setup = NewSetup("ifnot");
    AnimatorParameter p = Parameter("p", AnimatorParameterKind::Bool);
    p.defaultBool = true;
    setup->parameters = {p};
    setup->states = {State("A", 1, true), State("B", 1, true)};
    setup->transitions = {Transition("A", "B", {{"p", AnimatorConditionMode::IfNot, 0}})};
    Animator* a = NewAnimated(setup);
    engine.Step();
    EXPECT_EQ(a->currentStateName(), "A");
    a->SetBool("p", false);
    engine.Step();
    EXPECT_EQ(a->currentStateName(), "B");
}

TEST_F(AnimatorTest, a_trigger_is_consumed_once_by_the_transition_it_fires) {
    Animator* a = NewAnimated(CharacterSetup());
    engine.Step();
    a->SetTrigger("GoDigging");
    EXPECT_TRUE(a->GetBool("GoDigging"));
    engine.Step();
    EXPECT_EQ(a->currentStateName(), "Dig");
    EXPECT_FALSE(a->GetBool("GoDigging")) << "taken, so consumed";
    // Three steps put 0.375 s on a clip of 0.5 s, so a restart in between would show as a smaller
    // time.
    engine.StepFrames(3);
    EXPECT_EQ(a->currentStateName(), "Dig");
    EXPECT_FLOAT_EQ(a->stateTime(), 3 * kStep) << "the Any transition did not restart the state";

    // A trigger that no transition of the current state tests waits for one.
    a->SetTrigger("GoIdle");
    a->SetTrigger("GoDigging");
    engine.Step();  // Any -> Dig would restart Dig; it may not transition to itself
    EXPECT_EQ(a->currentStateName(), "Idle") << "Dig -> Idle on GoIdle";
    EXPECT_TRUE(a->GetBool("GoDigging")) << "still pending";
    // Without the reset the pending trigger would take Any -> Dig in the next step, now that the
    // state is Idle.
    a->ResetTrigger("GoDigging");
    engine.Step();
    EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, walk_events_fire_in_the_frame_the_clip_passes_them) {
    Animator* a = NewAnimated(CharacterSetup());
    a->SetFloat("speed", 1);
    engine.Step();  // Idle -> Walk, at time 0
    ASSERT_EQ(a->currentStateName(), "Walk");
    std::vector<std::pair<int, std::string>> seen;
    // Sixteen steps are 2 s, two full passes of the 1 s clip, so each event is due twice: the one
    // at 0.25 s after 2 steps and again after 8 more.
    for (int frame = 1; frame <= 16; ++frame) {
        size_t before = probe->calls.size();
        engine.Step();
        for (size_t i = before; i < probe->calls.size(); ++i)
            seen.emplace_back(frame, probe->calls[i]);
    }
    // Frames of 1/8 s: 0.25 s is frame 2, 0.75 s frame 6, then a second pass.
    std::vector<std::pair<int, std::string>> expected = {{2, "PlayParticle(1)"},
                                                         {6, "PlayParticle(2)"},
                                                         {10, "PlayParticle(1)"},
                                                         {14, "PlayParticle(2)"}};
    EXPECT_EQ(seen, expected);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 2.0f);
    EXPECT_FLOAT_EQ(a->clipPhase(), 0.0f);
}

TEST_F(AnimatorTest, a_long_step_fires_every_pass_of_a_looping_clip_in_order) {
    AnimatorController* setup = NewSetup("Loop");
    AnimationEvent start = Event(0, "Mark");
    start.stringParameter = "start";
    AnimationEvent end = Event(0.1f, "Mark");
    end.stringParameter = "end";
    // The events are listed with the later one first, so the expected order shows that they run by
    // time and not by position in the list.
    setup->states = {State("Spin", 0.1f, true, {end, start})};
    NewAnimated(setup);
    // Steps the animation system directly to get a length that is no multiple of 1/8 s. From 0 to
    // 0.35 s the clip begins at 0, 0.1, 0.2 and 0.3 and ends at 0.1, 0.2 and 0.3, which makes
    // seven calls; the next end, at 0.4 s, is out of reach.
    engine.animation().Step(0.35f);
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"start", "end", "start", "end", "start", "end", "start"}));
}

TEST_F(AnimatorTest, a_leave_clip_calls_its_end_event_once_and_it_may_hide_the_panel) {
    AnimatorController* setup = NewSetup("Panel");
    setup->parameters = {Parameter("Leave", AnimatorParameterKind::Trigger)};
    setup->states = {
        State("Shown", 1, true),
        State("Leave", 0.5f, false, {Event(0.5f, "HideDesignPanel_OnEvent"), Event(0.5f, "Mark")})};
    // Both events are due at the same moment, the end of the clip. The first hides the object, so
    // this word would turn up in the calls if the animator ran on to the second.
    setup->states[1].events[1].stringParameter = "after hide";
    setup->transitions = {
        Transition("Any", "Leave", {{"Leave", AnimatorConditionMode::Trigger, 0}})};
    Animator* a = NewAnimated(setup, "Panel");
    engine.Step();
    a->SetTrigger("Leave");
    engine.Step();  // enters Leave
    engine.StepFrames(3);
    EXPECT_TRUE(probe->calls.empty()) << "3/8 s in";
    engine.Step();  // 0.5 s: the end
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Hide"})
        << "the hidden panel's clip stops: later events of the frame do not run";
    EXPECT_FALSE(a->object().activeSelf());

    // Shown again, it starts over at its default state and leaves again once.
    a->object().SetActive(true);
    EXPECT_EQ(a->currentStateName(), "Shown");
    a->SetTrigger("Leave");
    // The first of the ten steps enters Leave and the fifth reaches 0.5 s and hides the object;
    // the other five must add no call.
    engine.StepFrames(10);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hide", "Hide"}));
}

TEST_F(AnimatorTest, a_full_text_clip_shows_its_message_for_the_clip_length) {
    AnimatorController* setup = NewSetup("FullText");
    setup->parameters = {Parameter("FullText", AnimatorParameterKind::Trigger)};
    // The 0 picks the child to switch, here Message, and boolParameter is the state it gets: show
    // sets it to true, while hide below keeps the default.
    AnimationEvent show = Event(0, "SetChildActive", 0);
    show.boolParameter = true;
    AnimationEvent hide = Event(1, "SetChildActive", 0);
    setup->states = {State("Hidden", 1, true), State("FullText", 1, false, {show, hide})};
    // No condition is given, so the exit time alone decides: with exitTime 1 on a clip of 1 s, the
    // state is left when the clip has played once.
    AnimatorTransition back = Transition("FullText", "Hidden", {});
    back.hasExitTime = true;
    back.exitTime = 1;
    setup->transitions = {
        Transition("Any", "FullText", {{"FullText", AnimatorConditionMode::Trigger, 0}}), back};
    Animator* a = NewAnimated(setup, "FullTextHolder");
    SceneObject* message = scene.CreateObject("Message", &a->object());
    message->SetActive(false);
    engine.Step();
    a->SetTrigger("FullText");
    engine.Step();
    EXPECT_TRUE(message->activeSelf()) << "shown in the frame the clip starts";
    engine.StepFrames(7);
    EXPECT_TRUE(message->activeSelf()) << "7/8 s in";
    // This step reaches 1 s, where the hide event is due and the exit time is met as well. Leaving
    // the state must not swallow the event.
    engine.Step();
    EXPECT_FALSE(message->activeSelf()) << "hidden when the clip ends";
    EXPECT_EQ(a->currentStateName(), "Hidden");
}

TEST_F(AnimatorTest, swapping_the_setup_starts_its_default_state_and_keeps_shared_values) {
    AnimatorController* normal = CharacterSetup();
    AnimatorController* cart = NewSetup("Cart");
    cart->parameters = {Parameter("speed", AnimatorParameterKind::Float),
                        Parameter("GoHammerHit", AnimatorParameterKind::Float),  // another kind
                        Parameter("Push", AnimatorParameterKind::Bool)};
    // Named because it is second in the list; without it the first state, CartWalk, would be the
    // start.
    cart->defaultState = "CartIdle";
    cart->states = {State("CartWalk", 1, true), State("CartIdle", 1, true)};
    Animator* a = NewAnimated(normal);
    a->SetFloat("speed", 0.7f);
    // The first step enters Walk and the next two bring it to 0.25 s, so a restart by the repeated
    // SetController would show as time 0.
    engine.StepFrames(3);
    ASSERT_EQ(a->currentStateName(), "Walk");
    a->SetBool("GoHammerHit", true);

    a->SetController(normal);  // the game does this every frame while nothing is pushed
    EXPECT_EQ(a->currentStateName(), "Walk");
    EXPECT_GT(a->stateTime(), 0.0f) << "the same set-up again changes nothing";

    a->SetController(cart);
    EXPECT_TRUE(a->Runs(cart));
    EXPECT_FALSE(a->Runs(normal));
    EXPECT_EQ(a->currentStateName(), "CartIdle");
    EXPECT_FLOAT_EQ(a->stateTime(), 0.0f);
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0.7f) << "same name and kind: kept";
    EXPECT_FLOAT_EQ(a->GetFloat("GoHammerHit"), 0.0f) << "another kind: the new default";
    EXPECT_FALSE(a->HasParameter("GoDigging"));

    // Assigning the field directly (as level data or game code may) swaps too.
    a->controller = normal;
    // No step lies between the assignment and these queries, so they already have to answer for
    // the newly assigned setup.
    EXPECT_TRUE(a->Runs(normal));
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0.7f);
    EXPECT_FALSE(a->GetBool("GoHammerHit")) << "it was not in the cart set-up";
}

TEST_F(AnimatorTest, a_disabled_animator_stands_still) {
    Animator* a = NewAnimated(CharacterSetup());
    a->SetFloat("speed", 1);
    // The second step reaches 0.125 s, ahead of the first event at 0.25 s. Ten more would pass the
    // events at 0.25 and 0.75 s, so an empty list shows that the clip stood still.
    engine.StepFrames(2);
    a->SetEnabled(false);
    engine.StepFrames(10);
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_EQ(engine.animation().animatorCount(), 0u);
    a->SetEnabled(true);
    EXPECT_EQ(a->currentStateName(), "Idle") << "starts over";
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 1.0f) << "values are kept";
}

TEST_F(AnimatorTest, mistakes_in_a_setup_are_logged_once_with_where_and_left_out) {
    AnimatorController* setup = NewSetup("Broken");
    setup->parameters = {Parameter("speed", AnimatorParameterKind::Float)};
    setup->states = {State("Idle", 1, true), State("Tiny", 0, true, {Event(0, "HammerParticle")})};
    // The first three are left out: no state is called Nowhere, If does not fit a float, and no
    // parameter is called missing. The fourth is valid and must go on working beside them.
    setup->transitions = {
        Transition("Idle", "Nowhere", {}),
        Transition("Idle", "Tiny", {{"speed", AnimatorConditionMode::If, 0}}),
        Transition("Idle", "Tiny", {{"missing", AnimatorConditionMode::If, 0}}),
        Transition("Any", "Tiny", {{"speed", AnimatorConditionMode::Greater, 5}})};
    Animator* a = NewAnimated(setup);
    // The same mistake made twice yields one warning. SetTrigger on a float adds another, and with
    // the three transitions that makes the five counted below.
    a->SetFloat("nope", 1);
    a->SetFloat("nope", 1);
    a->SetTrigger("speed");
    engine.StepFrames(3);
    size_t warnings = 0;
    for (const LogLine& l : log::Lines())
        if (l.level == LogLevel::Warning) ++warnings;
    EXPECT_EQ(warnings, 5u) << "three transitions left out, two misuses of parameters";
    EXPECT_NE(log::Lines().front().text.find("Setups/Broken"), std::string::npos)
        << log::Lines().front().text;
    EXPECT_EQ(a->currentStateName(), "Idle");

    a->SetFloat("speed", 6);
    engine.Step();
    EXPECT_EQ(a->currentStateName(), "Tiny");
    EXPECT_EQ(probe->calls, std::vector<std::string>{"HammerParticle"});
    // The speed is still 6, so the condition of the Any transition holds during these steps as
    // well. It must not enter Tiny again, or the event at 0 would repeat.
    engine.StepFrames(3);
    EXPECT_EQ(probe->calls.size(), 1u) << "a clip of no length does not loop";
}

TEST_F(AnimatorTest, events_reach_the_object_through_action_lists_too) {
    Animator* a = NewAnimated(CharacterSetup());
    ActionList list;
    // The empty second value names no component type, and the call still finds SetFloat on the
    // Animator; the next entry names Animator outright.
    list.calls.push_back({&a->object(), "", "SetFloat", {std::string("speed"), 2.0f}});
    list.calls.push_back({&a->object(), "Animator", "SetTrigger", {std::string("GoDigging")}});
    list.Invoke();
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 2.0f);
    // A speed of 2 also meets Idle -> Walk, but the Any transition into Dig, listed first in the
    // setup, is the one taken.
    engine.Step();
    EXPECT_EQ(a->currentStateName(), "Dig");
}

}  // namespace
}  // namespace tt
