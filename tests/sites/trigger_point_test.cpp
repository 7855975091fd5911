/*
 * Checks when a pad fires its enter, filled, cancelled and left lists, and how its filler image
 * follows. The tests call TriggerEnter and TriggerExit directly with a carrier index, so no body
 * has to move, and let time pass by stepping the engine. Each list writes a word to the notes of
 * ActionProbe, and the order of those words is what most checks compare. The notes are shared by
 * all pads, so they are cleared before a fresh sequence. The last test covers ActivateObject and
 * its effect on the tutorial instead.
 */
#include "sites/trigger_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carrying/action_probe.h"
#include "core/game_scene_fixture.h"
#include "guidance/tutorial_controller.h"
#include "platform/base/time.h"

namespace tt {
namespace {

using Notes = std::vector<std::string>;

class TriggerPointTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        ActionProbe::Register();
        // The notes are static and would otherwise carry over from the test before.
        ActionProbe::notes().clear();
        probe = scene().CreateObject("Probe");
        probe->AddComponent<ActionProbe>();
        pad = MakePad("Pad", 1);
    }
    // Builds a pad that serves carriers 0 and 1 and has an empty filler image as its child.
    // Callers step the engine once before the first TriggerEnter, so the pad starts with these
    // fields already set. The scene owns the pad; the returned pointer is only borrowed.
    TriggerPoint* MakePad(const std::string& name, float delay) {
        SceneObject* o = scene().CreateObject(name);
        auto* p = o->AddComponent<TriggerPoint>();
        p->delayOnTriggerPreparing = delay;
        p->playerIndexList = {0, 1};
        p->actionAfter_EnterOnTrigger = ActionProbe::NoteList(probe, "entered");
        p->actionAfter_StopOnTrigger = ActionProbe::NoteList(probe, "filled");
        p->actionAfter_CancelPreparingTrigger = ActionProbe::NoteList(probe, "cancelled");
        p->actionAfter_LeaveTrigger = ActionProbe::NoteList(probe, "left");
        p->fillerImg = scene().CreateObject("Filler", o)->AddComponent<Image>();
        p->fillerImg->fillAmount = 0;
        return p;
    }
    // Real seconds, in fixed frames.
    void StepReal(float seconds) {
        // Adding 0.5 rounds to the nearest frame; a quotient of 2.9999 would otherwise be cut to 2
        // frames.
        const int frames = static_cast<int>(seconds / engine.fixedStep() + 0.5f);
        engine.StepFrames(frames);
    }
    // Reads whichever pad the member points to, so a test that makes its own pad assigns it to
    // `pad` first.
    float fill() const { return pad->fillerImg->fillAmount; }
    const Notes& notes() const { return ActionProbe::notes(); }

    SceneObject* probe = nullptr;
    TriggerPoint* pad = nullptr;
};

TEST_F(TriggerPointTest, pad_fires_its_four_lists_as_its_state_table_says) {
    // `index` matters for enter and exit, `seconds` for wait; the unused one is 0.
    struct Step {
        const char* what;  // "enter i", "exit i" or "wait seconds"
        int index;
        float seconds;
        Notes expected;  // every note so far
        bool preparing;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // These pads prepare for 1 second. In the second case the wait ends 1/30 s short of that, and
    // the further 2 seconds after the exit show that a cancelled pad does not fire late.
    const std::vector<Case> cases = {
        {"stays, then leaves",
         {{"enter", 0, 0, {"entered"}, true},
          {"wait", 0, 1.1f, {"entered", "filled"}, false},
          {"exit", 0, 0, {"entered", "filled", "left"}, false}}},
        {"leaves one frame early",
         {{"enter", 0, 0, {"entered"}, true},
          {"wait", 0, 1.0f - 1.0f / 30, {"entered"}, true},
          {"exit", 0, 0, {"entered", "cancelled"}, false},
          {"wait", 0, 2, {"entered", "cancelled"}, false}}},
        {"a second carrier changes nothing; the first to leave cancels",
         {{"enter", 0, 0, {"entered"}, true},
          {"enter", 1, 0, {"entered"}, true},
          {"exit", 1, 0, {"entered", "cancelled"}, false}}},
        {"an index not served fires nothing",
         {{"enter", 7, 0, {}, false},
          {"exit", 7, 0, {}, false},
          {"enter", 0, 0, {"entered"}, true},
          {"exit", 7, 0, {"entered"}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionProbe::notes().clear();
        // A new pad per case, so no preparing state is left from the one before.
        pad = MakePad(std::string("Pad ") + c.name, 1);
        engine.Step();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.index));
            // Copied to a string so that == compares the text and not the pointers. A word other
            // than these three would do nothing and only check the state.
            const std::string what = s.what;
            if (what == "enter") pad->TriggerEnter(s.index);
            if (what == "exit") pad->TriggerExit(s.index);
            if (what == "wait") StepReal(s.seconds);
            EXPECT_EQ(notes(), s.expected);
            EXPECT_EQ(pad->preparing(), s.preparing);
        }
    }
}

TEST_F(TriggerPointTest, cancelled_fill_slides_back_to_empty_in_a_fifth_of_a_second) {
    engine.Step();
    pad->TriggerEnter(0);
    StepReal(0.5f);
    // Half of the 1 second preparation gives a fill of 0.5; the tolerance allows for a frame or
    // so.
    EXPECT_NEAR(fill(), 0.5f, 0.03f);
    pad->TriggerExit(0);
    // The slide back is seen halfway at 0.1 s and must be over at 0.22 s, just past the fifth of a
    // second.
    StepReal(0.1f);
    EXPECT_GT(fill(), 0.0f);
    EXPECT_LT(fill(), 0.5f);
    StepReal(0.12f);
    EXPECT_FLOAT_EQ(fill(), 0.0f);
}

TEST_F(TriggerPointTest,
       at_game_speed_three_the_fill_is_full_early_but_the_pad_fires_after_a_real_second) {
    engine.Step();
    engine.time().SetTimeScale(3);
    pad->TriggerEnter(0);
    // The fill follows game time: 0.35 s at speed three is 1.05 s, past the 1 second needed. The
    // firing follows real time: 0.95 s after the next wait is too early, 1.05 s after the last one
    // is enough.
    StepReal(0.35f);
    EXPECT_FLOAT_EQ(fill(), 1.0f);
    EXPECT_EQ(notes(), (Notes{"entered"}));
    StepReal(0.6f);
    EXPECT_FLOAT_EQ(fill(), 1.0f);  // stays full until it fires
    EXPECT_EQ(notes(), (Notes{"entered"}));
    StepReal(0.1f);
    EXPECT_EQ(notes(), (Notes{"entered", "filled"}));
    EXPECT_FLOAT_EQ(fill(), 0.0f);
}

TEST_F(TriggerPointTest, a_pad_without_preparation_fires_at_once_and_cancels_when_left) {
    pad = MakePad("Instant", 0);
    engine.Step();
    pad->TriggerEnter(0);
    EXPECT_EQ(notes(), (Notes{"entered", "filled"}));  // in the same call
    EXPECT_TRUE(pad->preparing());                     // until the carrier leaves
    pad->TriggerEnter(0);
    EXPECT_EQ(notes(), (Notes{"entered", "filled"}));
    // With no delay the pad still counts as preparing after it has fired, so leaving notes
    // "cancelled" and not "left", unlike a pad that has filled over time.
    pad->TriggerExit(0);
    EXPECT_EQ(notes(), (Notes{"entered", "filled", "cancelled"}));
    pad->TriggerEnter(0);
    EXPECT_EQ(notes(), (Notes{"entered", "filled", "cancelled", "entered", "filled"}));
}

TEST_F(TriggerPointTest, a_pad_hidden_by_its_own_lists_works_again_when_shown) {
    // With a delay of 0 the pad is hidden inside the TriggerEnter call itself, with 0.5 in a later
    // frame.
    for (float delay : {0.0f, 0.5f}) {
        SCOPED_TRACE(delay);
        ActionProbe::notes().clear();
        pad = MakePad("Hiding" + std::to_string(delay), delay);
        // Added behind the "filled" note, so that note is written before the pad hides itself.
        // Hiding adds neither "cancelled" nor "left".
        pad->actionAfter_StopOnTrigger.calls.push_back(
            {&pad->object(), "TriggerPoint", "DestroyObj", {}});
        engine.Step();
        pad->TriggerEnter(0);
        StepReal(delay + 0.1f);
        EXPECT_EQ(notes(), (Notes{"entered", "filled"}));
        EXPECT_FALSE(pad->object().activeSelf());
        pad->object().SetActive(true);
        pad->TriggerEnter(0);  // the fresh entry of a carrier still standing there
        // At least 3, not exactly: the pad without delay notes "filled" again in the same call,
        // which makes 4. The assert also guards the index below.
        ASSERT_GE(notes().size(), 3u);
        EXPECT_EQ(notes()[2], "entered");
    }
}

TEST_F(TriggerPointTest, activate_object_shows_the_plot_and_reports_steps_2_6_and_10) {
    auto* tutorial = scene().CreateObject("Tutorial")->AddComponent<TutorialController>();
    SceneObject* plot = scene().CreateObject("Plot");
    plot->SetActive(false);
    std::vector<TutorialPoint*> points;
    // Point 7 gives the tutorial a step to move on to once 6 is completed.
    for (int step : {6, 7}) {
        auto* p =
            scene().CreateObject("Point_" + std::to_string(step))->AddComponent<TutorialPoint>();
        p->tutorialPointIndex = step;
        points.push_back(p);
    }
    engine.Step();
    // The index is set by hand, so the matching point has to be looked up before a report can
    // complete it.
    tutorial->activeTutorialIndex = 6;
    tutorial->FindActiveTutorialPoint(false);
    ASSERT_EQ(tutorial->activeTutorialPoint.get(), points[0]);
    pad->ActivateObject(plot);
    EXPECT_TRUE(plot->activeSelf());
    EXPECT_EQ(tutorial->activeTutorialIndex, 7);  // 6 completed; 10 was not the active step
    pad->ActivateObject(plot);                    // already shown: reports again, none active
    EXPECT_EQ(tutorial->activeTutorialIndex, 7);
}

}  // namespace
}  // namespace tt
