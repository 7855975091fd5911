/*
 * Covers the character choice from first start to restored save, and the effects that animation
 * events create. PlayerChooserTest wires a button to a panel, the panel to a chooser and the
 * chooser to three looks, so one call to OnClickChoose runs through the whole chain: the look is
 * activated, the choice is saved, the panel closes and the tutorial starts. A saved choice takes
 * another way in, read at the first engine step. AnimationEventsTest calls the event methods
 * directly and finds new effects by counting the scene's root objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "analytics/tovri_events_manager.h"
#include "core/game_scene_fixture.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "guidance/tutorial_point.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "player/animation_events.h"
#include "player/char_animation_event_controller.h"
#include "player/player_chooser.h"
#include "player/player_choosing_btn.h"
#include "player/player_choosing_panel.h"
#include "player/player_controller.h"

namespace tt {
namespace {

class PlayerChooserTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        // Waking is held back while the objects are built, because the components refer to one
        // another and must not wake with their fields still unset. ResumeWaking at the end
        // releases them.
        scene().SuspendWaking();
        scene().CreateObject("Analytics")->AddComponent<TovriEventsManager>();

        SceneObject* tutorialObject = scene().CreateObject("Tutorial");
        tutorial = tutorialObject->AddComponent<TutorialController>();
        SceneObject* pointObject = scene().CreateObject("TutorialPoint_PickWood");
        point = pointObject->AddComponent<TutorialPoint>();
        point->tutorialPointIndex = 0;
        point->tutorialView = scene().CreateObject("View", pointObject);

        SceneObject* chooserObject = scene().CreateObject("PlayerChooser");
        chooser = chooserObject->AddComponent<PlayerChooser>();
        for (const char* name : {"Farmer", "Builder", "Cowboy"}) {
            SceneObject* look = scene().CreateObject(name, chooserObject);
            look->SetActive(false);
            chooser->players.emplace_back(look);
        }
        choiceScreen = scene().CreateObject("ChoiceScreen");
        // It starts hidden so that the first-start test can tell that the chooser itself opened
        // it.
        choiceScreen->SetActive(false);
        chooser->characterChoosingPanel = choiceScreen;

        SceneObject* panelObject = scene().CreateObject("ChoosingPanel");
        panel = panelObject->AddComponent<PlayerChoosingPanel>();
        panel->playerChooser = chooser;
        hand = scene().CreateObject("Hand", panelObject);
        panel->tutorialHandObj = hand;
        SceneObject* buttonObject = scene().CreateObject("CowboyButton", panelObject);
        button = buttonObject->AddComponent<PlayerChoosingBtn>();
        button->parentPanel = panel;
        // Indexes into chooser->players, where 2 is the third look, Cowboy. The click test expects
        // that same number in the save.
        button->characterIndex = 2;
        button->upgradeBtnTransform = scene().CreateObject("Face", buttonObject);
        background = buttonObject->AddComponent<Image>();
        button->bgImg = background;
        button->normalColor = {1, 1, 1, 1};
        button->pointerDownColor = {0.5f, 0.5f, 0.5f, 1};
        scene().ResumeWaking();
    }

    // Looks through the recorded lines for the text. Two calls joined by && may be satisfied by
    // different lines, so they do not prove that both words were logged together.
    bool Logged(const std::string& part) const {
        for (const LogLine& l : log::Lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    TutorialController* tutorial = nullptr;
    TutorialPoint* point = nullptr;
    PlayerChooser* chooser = nullptr;
    SceneObject* choiceScreen = nullptr;
    PlayerChoosingPanel* panel = nullptr;
    SceneObject* hand = nullptr;
    PlayerChoosingBtn* button = nullptr;
    Image* background = nullptr;
};

TEST_F(PlayerChooserTest, the_first_start_shows_the_choice_and_hides_the_hud) {
    engine.Step();
    EXPECT_FALSE(chooser->characterChosen);
    EXPECT_TRUE(choiceScreen->activeSelf());
    EXPECT_FALSE(ui->inGamePanel->object().activeSelf());
    for (const auto& look : chooser->players) EXPECT_FALSE(look->activeSelf());
    // The tutorial has to wait for the choice; a click or a start with a saved choice is what
    // activates its point.
    EXPECT_FALSE(tutorial->activeTutorialPoint);
}

TEST_F(PlayerChooserTest, a_click_picks_saves_and_closes_the_choice_and_starts_the_tutorial) {
    engine.Step();
    // The results are checked without another step, so the click has to do its work within the
    // call.
    button->OnClickChoose();
    EXPECT_TRUE(ui->inGamePanel->object().activeSelf());
    EXPECT_TRUE(chooser->characterChosen);
    EXPECT_EQ(chooser->characterIndex, 2);
    EXPECT_EQ(SaveSystemManager::LoadField("Character Index", 0), 2);
    EXPECT_TRUE(SaveSystemManager::LoadField("Character Chosen", false));
    EXPECT_TRUE(chooser->players[2]->activeSelf());
    EXPECT_FALSE(chooser->players[0]->activeSelf());
    EXPECT_FALSE(choiceScreen->activeSelf());
    // No "Leave" animation to wait for: the panel closes at once.
    EXPECT_FALSE(panel->object().activeSelf());
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_TRUE(Logged("Iteration2_Characters") && Logged("Cowboy"));
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), point);
    EXPECT_TRUE(point->tutorialView->activeSelf());
}

TEST_F(PlayerChooserTest, a_later_start_restores_the_character_and_resumes_the_tutorial) {
    // The save must be written before the first step, since that is when the chooser restores from
    // it.
    SaveSystemManager::SaveField("Character Index", 1);
    SaveSystemManager::SaveField("Character Chosen", true);
    engine.Step();
    EXPECT_TRUE(chooser->characterChosen);
    EXPECT_TRUE(chooser->players[1]->activeSelf());
    EXPECT_FALSE(choiceScreen->activeSelf());
    EXPECT_TRUE(ui->inGamePanel->object().activeSelf());
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), point);
    EXPECT_FALSE(Logged("Iteration2_Characters"));  // no second choice event
}

TEST_F(PlayerChooserTest,
       a_saved_character_outside_the_list_falls_back_to_the_level_one_and_warns) {
    // Kept before the step, because restoring may change characterIndex and the test needs the
    // level's own value.
    const int levelCharacter = chooser->characterIndex;
    // Three looks make 0 to 2 the valid range, so 7 is outside it.
    SaveSystemManager::SaveField("Character Index", 7);
    SaveSystemManager::SaveField("Character Chosen", true);
    engine.Step();
    EXPECT_TRUE(HasWarning("Saved value 7 (int) of \"Character Index\""));
    // The default of -1 tells a missing key apart from a repaired one.
    EXPECT_EQ(engine.store().GetInt("Character Index", -1), levelCharacter)
        << "repaired in the save";
    for (size_t i = 0; i < chooser->players.size(); ++i)
        EXPECT_EQ(chooser->players[i]->activeSelf(), static_cast<int>(i) == levelCharacter);
    EXPECT_TRUE(ui->inGamePanel->object().activeSelf());
}

TEST_F(PlayerChooserTest, the_panel_leaves_through_its_animation_when_it_has_one) {
    SceneObject* setup = scene().CreateObject("LeaveSetup");
    setup->SetActive(false);
    auto* c = setup->AddComponent<AnimatorController>();
    c->parameters = {{"Leave", AnimatorParameterKind::Trigger}};
    c->states = {{"Shown", 1, true, 1, {}}};
    auto* animator = panel->object().AddComponent<Animator>();
    animator->SetController(c);
    panel->designPanelAnimator = animator;
    engine.Step();
    button->OnClickChoose();
    // The click sets the trigger and leaves the panel active; hiding is left to the event method,
    // called by hand below in place of the animation.
    EXPECT_TRUE(animator->GetBool("Leave"));
    EXPECT_TRUE(panel->object().activeSelf());  // until the end event
    panel->HideDesignPanel_OnEvent();
    EXPECT_FALSE(panel->object().activeSelf());
    EXPECT_FALSE(hand->activeSelf());
}

TEST_F(PlayerChooserTest, a_press_tints_over_time_and_the_release_snaps_back) {
    engine.StepFrames(30);  // the appear punch is over
    button->OnPointerDown();
    engine.StepFrames(3);
    // Bounds on both sides show a tint under way: 1.0 would mean it had not begun and 0.5 that it
    // had jumped to the end.
    EXPECT_GT(background->color.r, 0.5f);  // on its way, over 0.2 s
    EXPECT_LT(background->color.r, 1.0f);
    engine.StepFrames(15);
    EXPECT_FLOAT_EQ(background->color.r, 0.5f);
    EXPECT_NEAR(button->upgradeBtnTransform->localScale().x, 0.95f, 1e-4f);
    button->OnPointerUp();
    EXPECT_FLOAT_EQ(background->color.r, 1.0f);  // at once
    // The colour is checked before a step and the scale after twelve, so the scale is allowed time
    // to grow back.
    engine.StepFrames(12);
    EXPECT_NEAR(button->upgradeBtnTransform->localScale().x, 1.0f, 1e-4f);
}

TEST_F(PlayerChooserTest, a_button_that_is_not_interactable_ignores_presses_and_clicks) {
    button->interactable = false;
    engine.StepFrames(30);
    // A tint that started would have left 1.0 within the next five steps, as the press test sees
    // after three.
    button->OnPointerDown();
    engine.StepFrames(5);
    EXPECT_FLOAT_EQ(background->color.r, 1.0f);
    button->OnClickChoose();
    EXPECT_FALSE(chooser->characterChosen);
    EXPECT_TRUE(choiceScreen->activeSelf());
}

class AnimationEventsTest : public GameSceneFixture {};

TEST_F(AnimationEventsTest,
       footsteps_leave_puffs_only_for_the_player_and_only_for_feet_one_and_two) {
    scene().SuspendWaking();
    SceneObject* puff = scene().CreateTemplate("Puff");
    SceneObject* model = scene().CreateObject("Model");
    auto* steps = model->AddComponent<CharAnimationEventController>();
    steps->leftLeg = scene().CreateObject("LeftFoot", model);
    steps->leftLeg->SetLocalPosition({-0.2f, 0, 0.1f});
    steps->rightLeg = scene().CreateObject("RightFoot", model);
    steps->leftLegParticle = puff;
    steps->rightLegParticle = puff;
    scene().ResumeWaking();
    engine.Step();
    // Counted after the step, so that later differences come from the puffs alone.
    const size_t before = scene().roots().size();

    steps->PlayParticle(1);  // not the player's character
    EXPECT_EQ(scene().roots().size(), before);
    steps->player = true;
    // 0 and 3 are the neighbours of the valid indexes 1 and 2, so they test both edges of the
    // range.
    for (int index : {0, 3}) steps->PlayParticle(index);
    EXPECT_EQ(scene().roots().size(), before);

    steps->PlayParticle(1);
    ASSERT_EQ(scene().roots().size(), before + 1);
    SceneObject* made = scene().roots().back().get();
    // The foot hangs under a model at the origin, so its world position is (-0.2, 0, 0.1). The
    // same numbers are expected after the model moves by 3, which holds because the puff is a root
    // and not a child of the foot.
    EXPECT_EQ(made->position(), steps->leftLeg->position());
    model->SetPosition({3, 0, 0});  // the puff stays where the step was
    EXPECT_EQ(made->position(), (Vec3{-0.2f, 0, 0.1f}));
    model->SetActive(false);  // a hidden character does not keep its puffs alive
    engine.StepFrames(30);
    EXPECT_EQ(scene().roots().size(), before);
}

TEST_F(AnimationEventsTest, the_hammer_hit_plays_its_effect_at_the_hit_point) {
    scene().SuspendWaking();
    SceneObject* effect = scene().CreateTemplate("HammerHitFx");
    gm->VFX_Manager.VFX_Effects = {{"HammerHit", effect}};
    SceneObject* character = scene().CreateObject("Character");
    auto* pc = character->AddComponent<PlayerController>();
    pc->hammerHitPoint = scene().CreateObject("HitPoint", character);
    pc->hammerHitPoint->SetLocalPosition({0, 1, 0.5f});
    auto* events = character->AddComponent<AnimationEvents>();
    scene().ResumeWaking();
    engine.Step();
    const size_t before = scene().roots().size();
    // Called directly in place of the animation event. The position comes from the hammerHitPoint
    // of the PlayerController on the same object, which lies at (0, 1, 0.5).
    events->HammerParticle();
    ASSERT_EQ(scene().roots().size(), before + 1);
    EXPECT_EQ(scene().roots().back()->position(), (Vec3{0, 1, 0.5f}));
}

}  // namespace
}  // namespace tt
