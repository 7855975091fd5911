/*
 * Tests how a touched item moves onto a carrier's stack, with or without a cooldown, and how a
 * spawner keeps its stock full. The tests build objects by hand, call OnEnter_Resource and
 * OnExit_Resource directly instead of moving bodies into contact, and step the engine so that
 * flights, fills and delays advance. Results are read from the shared ledger, the HUD text, the
 * item's parent and the notes kept by ActionProbe. Start runs in the first engine step, so a test
 * that depends on it steps once before touching the item.
 */
#include "carrying/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "carrying/action_probe.h"
#include "carrying/cooldown.h"
#include "carrying/resource_spawner_controller.h"
#include "carrying/stacker.h"
#include "core/game_scene_fixture.h"
#include "platform/physics/volume.h"
#include "platform/tweens/tween.h"
#include "player/player_chooser.h"

namespace tt {
namespace {

using Notes = std::vector<std::string>;

class ResourceTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        ActionProbe::Register();
        // The notes are shared by the whole class, so entries left by an earlier test would break
        // the exact list comparisons below.
        ActionProbe::notes().clear();
        probe = scene().CreateObject("Probe");
        probe->AddComponent<ActionProbe>();
        back = MakeStacker("Back");
    }

    Stacker* MakeStacker(const std::string& name) {
        SceneObject* o = scene().CreateObject(name);
        auto* s = o->AddComponent<Stacker>();
        s->collector = scene().CreateObject("Collector", o);
        s->tempCollector = scene().CreateObject("Temp", o);
        // A flight lasts 0.3 s; the waits in the tests are chosen to end clearly before or after
        // that.
        s->receiveTime = 0.3f;
        return s;
    }

    // A wood item worth 1 on the HUD, optionally with a 1-second cooldown.
    Resource* MakeWood(bool withCooldown) {
        SceneObject* item = scene().CreateObject("Wood" + std::to_string(++made));
        item->SetPosition({3, 0, 0});
        item->SetTag("Resource");
        // Gives destroyColliders something to remove, which the first test looks for after
        // landing.
        item->AddComponent<SphereVolume>()->isTrigger = true;
        auto* r = item->AddComponent<Resource>();
        r->isHudResource = true;
        r->resourceIndex = 0;
        r->resourceCount = 1;
        r->destroyColliders = true;
        if (withCooldown) {
            SceneObject* display = scene().CreateObject("Cooldown", item);
            // Activating the display is what begins a fill, so it stays inactive until the item is
            // entered.
            display->SetActive(false);
            auto* c = display->AddComponent<Cooldown>();
            c->fillingSeconds = 1;
            c->fadeTime = 0.1f;
            c->fillerImg = scene().CreateObject("Filler", display)->AddComponent<Image>();
            c->canvasGroup = display->AddComponent<CanvasGroup>();
            c->OnStartFilling = ActionProbe::NoteList(probe, "start");
            c->OnCancelFilling = ActionProbe::NoteList(probe, "cancel");
            c->OnEndFilling = ActionProbe::NoteList(probe, "end");
            // Appended after the probe's own note: completing the fill calls back into the item,
            // and that call is what sends it to the stack.
            c->OnEndFilling.calls.push_back({item, "Resource", "ActionOnCooldownFinish", {}});
            r->haveCooldown = true;
            r->cooldown = c;
        }
        return r;
    }
    // Runs whole fixed steps until s is covered, rounding up. The small slack absorbs float error:
    // with a step of 0.02, asking for 0.1 gives five steps even if their sum ends a hair below
    // 0.1.
    void StepSeconds(float s) {
        for (float t = 0; t < s - 1e-4f; t += engine.fixedStep()) engine.Step();
    }
    const std::string& woodHud() const { return boxes[0]->countTxt->text; }
    bool OnBack(const Resource* r) const { return r->object().parent() == back->collector.get(); }

    SceneObject* probe = nullptr;
    Stacker* back = nullptr;
    int made = 0;
};

TEST_F(ResourceTest, a_picked_up_item_counts_at_once_and_shows_on_the_hud_when_it_lands) {
    Resource* wood = MakeWood(false);
    engine.Step();  // Start: the pop
    StepSeconds(0.25f);
    // Copied, because woodHud() returns a reference to the live text and would follow the change
    // it is compared with.
    const std::string hudBefore = woodHud();
    wood->OnEnter_Resource(back);
    EXPECT_TRUE(wood->pickedUp);
    EXPECT_TRUE(OnBack(wood));
    EXPECT_EQ(ledger().resourceCount, 1);                   // carried at once
    EXPECT_EQ(ledger().resourcesList[0].resourceCount, 0);  // HUD only on landing
    // Mid-flight at 0.15 s of 0.3; the next wait brings the total to 0.4 s, past the landing.
    StepSeconds(0.15f);
    EXPECT_EQ(ledger().resourcesList[0].resourceCount, 0);
    EXPECT_EQ(woodHud(), hudBefore);
    StepSeconds(0.25f);
    EXPECT_EQ(ledger().resourcesList[0].resourceCount, 1);
    EXPECT_EQ(woodHud(), "1");
    engine.Step();
    EXPECT_EQ(wood->object().GetComponent<Volume>(), nullptr);  // colliders removed on landing

    // A second touch of a picked-up item changes nothing.
    Stacker* other = MakeStacker("Other");
    wood->OnEnter_Resource(other);
    EXPECT_TRUE(OnBack(wood));
    EXPECT_EQ(ledger().resourceCount, 1);
}

TEST_F(ResourceTest, cooldown_fills_cancels_when_left_early_and_restarts_from_zero) {
    Resource* wood = MakeWood(true);
    Cooldown* c = wood->cooldown.get();
    engine.Step();
    wood->OnEnter_Resource(back);
    EXPECT_TRUE(c->object().activeSelf());
    EXPECT_TRUE(c->filling);
    StepSeconds(0.5f);
    EXPECT_NEAR(c->fillerImg->fillAmount, 0.5f, 0.05f);

    wood->OnExit_Resource();  // left early
    // No "end" here: that list would also have picked the item up.
    EXPECT_EQ(ActionProbe::notes(), (Notes{"start", "cancel"}));
    EXPECT_FALSE(c->object().activeSelf());  // at once, no fade
    EXPECT_FALSE(wood->pickedUp);
    // Longer than the 0.1 s fade, so anything the cancel left running would have shown before the
    // new fill.
    StepSeconds(0.2f);

    wood->OnEnter_Resource(back);  // a fresh fill
    EXPECT_FLOAT_EQ(c->fillerImg->fillAmount, 0.0f);
    // The first half second must not count: 0.9 s is still short of the full second and 1.05 s is
    // past it.
    StepSeconds(0.9f);
    EXPECT_FALSE(wood->pickedUp);
    StepSeconds(0.15f);
    EXPECT_TRUE(wood->pickedUp);
    EXPECT_TRUE(OnBack(wood));
    EXPECT_EQ(ActionProbe::notes(), (Notes{"start", "cancel", "start", "end"}));
    EXPECT_FLOAT_EQ(c->fillerImg->fillAmount, 1.0f);
    StepSeconds(0.2f);
    EXPECT_FALSE(c->object().activeSelf());  // faded out

    // Leaving afterwards runs the end list once more; nothing else happens.
    wood->OnExit_Resource();
    EXPECT_EQ(ActionProbe::notes().back(), "end");
    EXPECT_EQ(ledger().resourceCount, 1);
    // The stored handle keeps a completed cooldown from starting again.
    c->object().SetActive(true);
    EXPECT_FALSE(c->filling);
    // start, cancel, start, end, and the second end from leaving; the reactivated display added no
    // further start.
    EXPECT_EQ(ActionProbe::notes().size(), 5u);
}

TEST_F(ResourceTest, leaving_with_a_full_back_resets_the_cooldown_for_a_fresh_fill) {
    Resource* wood = MakeWood(true);
    Cooldown* c = wood->cooldown.get();
    engine.Step();
    wood->OnEnter_Resource(back);
    StepSeconds(1.1f);
    ASSERT_TRUE(c->fillingHandle.isSet());
    // With room left, as in the previous test, leaving keeps the handle set; with the count at
    // capacity the same call clears it.
    ledger().resourceCapacity = ledger().resourceCount;  // the back is now full
    wood->OnExit_Resource();
    EXPECT_FALSE(c->fillingHandle.isSet());
    EXPECT_FALSE(c->object().activeSelf());
    c->object().SetActive(true);
    EXPECT_TRUE(c->filling);
}

TEST_F(ResourceTest, leaving_an_item_whose_cooldown_never_ran_keeps_it_free) {
    Resource* wood = MakeWood(true);
    engine.Step();
    wood->OnExit_Resource();  // the back was full on entry: no OnEnter_Resource
    // The end list also calls ActionOnCooldownFinish, so this shows that the item stays put when
    // no stack was handed over by an enter.
    EXPECT_EQ(ActionProbe::notes(), (Notes{"end"}));
    EXPECT_FALSE(wood->pickedUp);
    wood->OnEnter_Resource(back);
    StepSeconds(1.1f);
    EXPECT_TRUE(OnBack(wood));
}

TEST_F(ResourceTest, an_item_touched_before_its_first_frame_records_its_stack_and_does_not_pop) {
    Stacker* stock = MakeStacker("Stock");
    Resource* wood = MakeWood(false);
    // Placed without a tween, so the stock's collector is already the parent when the touch comes.
    stock->ReceiveItem(&wood->object(), false);
    wood->OnEnter_Resource(back);  // before its start
    // The touch itself has to record the stock, since by the time Start runs the parent is the
    // back; the later check shows that Start does not overwrite it.
    EXPECT_EQ(wood->firstParent.get(), stock->collector.get());
    float largest = 0;
    for (int f = 0; f < 30; ++f) {
        engine.Step();
        // A pop returns to normal size, so only the largest scale seen on the way would reveal it.
        largest = std::max(largest, wood->object().localScale().x);
    }
    EXPECT_LE(largest, 1.0f + 1e-4f);
    EXPECT_EQ(wood->firstParent.get(), stock->collector.get());
    EXPECT_TRUE(OnBack(wood));
}

class SpawnerTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        SceneObject* woodTemplate = scene().CreateTemplate("WoodItem");
        woodTemplate->AddComponent<Resource>();
        SceneObject* building = scene().CreateObject("Sawmill");
        spawner = building->AddComponent<ResourceSpawnerController>();
        stock = MakeStacker("Stock");
        spawner->stacker = stock;
        spawner->resourceToSpawn = woodTemplate;
        spawner->maxResourceToSpawn = 3;
        spawner->spawnDelay = 1;
        spawner->resourceBuilding = scene().CreateObject("Roof", building);
    }
    size_t inStock() const { return stock->collector->childCount(); }

    ResourceSpawnerController* spawner = nullptr;
    Stacker* stock = nullptr;
};

TEST_F(SpawnerTest, spawner_refills_its_stock_after_a_pick_up_without_waiting_again) {
    StepSeconds(0.5f);
    // The first item comes without waiting out the 1 s delay; the other two follow by 2.6 s.
    EXPECT_EQ(inStock(), 1u);
    StepSeconds(2.1f);
    EXPECT_EQ(inStock(), 3u);
    EXPECT_EQ(spawner->resourceSpawned, 3);
    StepSeconds(2);  // full: nothing more
    EXPECT_EQ(inStock(), 3u);
    auto* top = stock->GetLastObjectTrans()->GetComponent<Resource>();
    EXPECT_EQ(top->resourceSpawner.get(), spawner);
    top->OnEnter_Resource(back);
    // The pick-up lowers the count within the same call, which makes room below the maximum of 3.
    EXPECT_EQ(spawner->resourceSpawned, 2);
    EXPECT_EQ(inStock(), 2u);
    engine.StepFrames(2);  // its last delay is long over
    EXPECT_EQ(inStock(), 3u);
    EXPECT_EQ(spawner->resourceSpawned, 3);
}

TEST_F(SpawnerTest, spawner_makes_nothing_until_a_character_is_chosen) {
    auto* chooser = scene().CreateObject("Chooser")->AddComponent<PlayerChooser>();
    chooser->characterChosen = false;  // a first start: nothing saved
    // Long enough to fill the whole stock in the test above, so an empty stock means the spawner
    // was held back.
    StepSeconds(3);
    EXPECT_EQ(inStock(), 0u);
    chooser->characterChosen = true;
    // Far below the 1 s delay: the first item does not wait for another delay after the choice.
    StepSeconds(0.1f);
    EXPECT_EQ(inStock(), 1u);
}

}  // namespace
}  // namespace tt
