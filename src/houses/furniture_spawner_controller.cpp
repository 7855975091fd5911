/*
 * Turns the player's money into furniture boxes through two routines that share woodReceived.
 * ThrowRoutine sends units flying while canSpawn holds, and each one is charged and counted in
 * Land, not when it is thrown. SpawnFurinitureRoutine waits for enough units, takes them off the
 * count, waits out spawnDelay and puts a box on the stack. The store is written after each landing
 * and at both ends of a box's production. A third routine watches the stacks for two tutorial
 * steps.
 */
#include "houses/furniture_spawner_controller.h"

#include <algorithm>

#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "carrying/wobblinger.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "player/player_chooser.h"
#include "player/player_controller.h"

namespace tt {
namespace {

constexpr float kTurnSeconds = 0.8f;
constexpr float kThrowPower = 4;
constexpr int kMostBoxesPaidAhead = 2;  // no more money is taken once this many are paid

ResourcesManager* Ledger() {
    GameManager* gm = GameManager::instance.get();
    return gm ? &gm->resourcesManager : nullptr;
}

// A missing stacker or collector counts as empty, so callers need no test of their own.
size_t CountOn(const Stacker* s) {
    return s && s->collector ? s->collector->childCount() : 0;
}

// The index and the active point must both name the step; while they disagree the step counts as
// not active.
bool StepActive(int step) {
    const TutorialController* tutorial = TutorialController::instance.get();
    if (!tutorial || tutorial->activeTutorialIndex != step) return false;
    const TutorialPoint* point = tutorial->activeTutorialPoint.get();
    return point && point->tutorialPointIndex == step;
}

void CompleteStep(int step) {
    if (TutorialController* tutorial = TutorialController::instance.get())
        tutorial->OnCompleteTutorialStep(step);
}

}  // namespace

void FurnitureSpawnerController::Reflect(FieldVisitor& v) {
    Field(v, "stacker", stacker);
    Field(v, "canSpawn", canSpawn);
    Field(v, "woodNeededForOne", woodNeededForOne);
    Field(v, "woodReceived", woodReceived);
    Field(v, "boxProduced", boxProduced);
    Field(v, "resourceToSpawn", resourceToSpawn);
    Field(v, "resourceToTake", resourceToTake);
    Field(v, "spawnDelay", spawnDelay);
    Field(v, "buildingAnimator", buildingAnimator);
    Field(v, "receiveTime", receiveTime);
    Field(v, "moneyDropDelay", moneyDropDelay);
    Field(v, "car", car);
    Field(v, "furnitureBuilding", furnitureBuilding);
    Field(v, "defCarScale", defCarScale);
    Field(v, "defTextScale", defTextScale);
    Field(v, "defFurnitureBuildingScale", defFurnitureBuildingScale);
    Field(v, "buildingAnimators", buildingAnimators);
    Field(v, "costFiller", costFiller);
    Field(v, "boxWillBeProduced", boxWillBeProduced);
    Field(v, "boxAmount", boxAmount);
    Field(v, "receivePoint", receivePoint);
}

// The floor of 1 matters: the count is divided by this value, and with 0 the production loop would
// make boxes without any payment.
int FurnitureSpawnerController::unitsPerBox() const {
    return std::max(woodNeededForOne, 1);
}

std::string FurnitureSpawnerController::saveKey() const {
    return object().name() + "woodReceived";
}

// Handles whose object is gone are dropped before counting, so a unit destroyed in mid-flight does
// not hold back money for good.
int FurnitureSpawnerController::moneyInFlight() const {
    inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                                   [](const Handle<SceneObject>& h) { return !h; }),
                    inFlight_.end());
    return static_cast<int>(inFlight_.size());
}

// Units of the box in production are added back, since that box is not out yet: with 3 received
// and a box of 10 being made, 13 is stored. The sum is done in 64 bits and capped, so it cannot
// wrap when woodReceived is near INT32_MAX.
void FurnitureSpawnerController::SavePaidUnits() const {
    const int64_t paid = static_cast<int64_t>(woodReceived) + (producing_ ? unitsPerBox() : 0);
    if (savedKey_.empty()) savedKey_ = saveKey();
    SaveSystemManager::SaveField(savedKey_,
                                 static_cast<int32_t>(std::min<int64_t>(paid, INT32_MAX)));
}

int FurnitureSpawnerController::BoxesHeld() const {
    const PlayerController* player = PlayerController::instance.get();
    const size_t cart = player ? CountOn(player->furnitureStacker.get()) : 0;
    return static_cast<int>(CountOn(stacker.get()) + cart);
}

void FurnitureSpawnerController::Start() {
    if (woodNeededForOne < 1)
        log::Warning("FurnitureSpawnerController on " + object().path() + ": woodNeededForOne = " +
                     std::to_string(woodNeededForOne) + "; counted as 1.");
    if (!stacker)
        log::Warning("FurnitureSpawnerController on " + object().path() +
                     " has no output stacker; boxes are made beside the workshop.");
    // The resting scales are recorded before the routines start, because the later scale tweens
    // are given them as their base.
    if (Text* label = boxAmount.get())
        if (SceneObject* parent = label->object().parent()) defTextScale = parent->localScale();
    if (SceneObject* c = car.get()) defCarScale = c->localScale();
    if (SceneObject* b = furnitureBuilding.get()) defFurnitureBuildingScale = b->localScale();
    // canSpawn is a reflected field and may arrive set; money is taken only after ReceiveItem.
    canSpawn = false;
    // A negative stored count is damage, not credit.
    woodReceived = SaveSystemManager::LoadChecked(SaveKey::WorkshopWoodReceived, saveKey(),
                                                  static_cast<int32_t>(woodReceived));
    StartRoutine(TutorialRoutine());
    StartRoutine(SpawnFurinitureRoutine());
}

// Steps 12 and 13 are checked for as long as the workshop stands, not only
// when a box is made: boxes made (or picked up) before their step became
// active still complete it the moment it does.
Routine FurnitureSpawnerController::TutorialRoutine() {
    while (true) {
        // Step 12 accepts either boxes made since start-up or boxes held now, so boxes restored or
        // carried off both count. Step 13 needs at least one box in the cart.
        co_await WaitUntil([this] {
            const ResourcesManager* ledger = Ledger();
            if (!ledger) return false;
            if (StepActive(12))
                return boxProduced >= ledger->furnitureCapacity ||
                       BoxesHeld() >= ledger->furnitureCapacity;
            if (StepActive(13)) {
                const PlayerController* player = PlayerController::instance.get();
                return player && CountOn(player->furnitureStacker.get()) > 0;
            }
            return false;
        });
        // The step is tested again because the wait does not tell which condition ended it. The
        // loop then goes back to waiting for the other step.
        if (StepActive(12))
            CompleteStep(12);
        else if (StepActive(13))
            CompleteStep(13);
    }
}

Routine FurnitureSpawnerController::SpawnFurinitureRoutine() {
    while (true) {
        co_await WaitUntil([] {
            const PlayerChooser* chooser = PlayerChooser::instance.get();
            return chooser && chooser->characterChosen;
        });
        for (const Handle<Animator>& a : buildingAnimators)
            if (Animator* animator = a.get()) animator->SetEnabled(true);
        // The second test overrides the first: with 3 of 10 units "Working" ends false, and with
        // 10 or more it stays true.
        if (Animator* animator = buildingAnimator.get()) {
            if (woodReceived > 0) animator->SetBool("Working", true);
            if (woodReceived < unitsPerBox()) animator->SetBool("Working", false);
        }
        co_await WaitUntil([this] { return woodReceived >= unitsPerBox(); });
        // The units leave woodReceived and producing_ is set before the save, so the stored total
        // does not drop: 12 units become 2 plus a box of 10, still stored as 12. A restart during
        // the wait below therefore makes the box again.
        woodReceived -= unitsPerBox();
        producing_ = true;
        SavePaidUnits();
        UpdateBoxAmount();

        TweenManager& tweens = engine().tweens();
        if (Image* filler = costFiller.get())
            tweens.Float(*filler, &filler->fillAmount, 1.0f, spawnDelay).SetEase(Ease::Linear);
        co_await WaitSeconds(spawnDelay);
        // The handle is read anew because the image may have gone during the wait. The tween is
        // killed first, or it could write over the reset.
        if (Image* filler = costFiller.get()) {
            tweens.Kill(*filler);
            filler->SetFillAmount(0);
        }
        if (SceneObject* b = furnitureBuilding.get())
            GameController::CircScaleTween(*b, defFurnitureBuildingScale, 1.05f, Ease::InCirc);

        if (SceneObject* boxTemplate = resourceToSpawn.get()) {
            SceneObject* box = scene().Instantiate(*boxTemplate, &object());
            if (auto* resource = box->GetComponent<Resource>()) resource->furnitureSpawner = this;
            if (Stacker* out = stacker.get()) out->ReceiveItem(box, false);
            boxProduced += 1;
        } else {
            log::Warning("FurnitureSpawnerController on " + object().path() +
                         " has no resourceToSpawn; a paid box was not made.");
        }
        // From here the box's units are really spent. With producing_ cleared, the save stores
        // woodReceived alone, including units that landed during production.
        producing_ = false;
        SavePaidUnits();
    }
}

// Whole boxes only: 25 units at 10 per box show 2. SpawnFurinitureRoutine calls this after taking
// a box's units, so the box being made is not in the number.
void FurnitureSpawnerController::UpdateBoxAmount() {
    boxWillBeProduced = woodReceived / unitsPerBox();
    Text* label = boxAmount.get();
    if (!label) return;
    label->SetText(std::to_string(boxWillBeProduced));
    if (SceneObject* parent = label->object().parent())
        GameController::CircScaleTween(*parent, defTextScale, 0.8f, Ease::Linear);
}

// canSpawn must be set before the routine starts, which would otherwise end at its first test.
void FurnitureSpawnerController::ReceiveItem() {
    canSpawn = true;
    StartRoutine(ThrowRoutine());
}

// The throw routine ends at its next test; units already in the air still land and are charged.
void FurnitureSpawnerController::StopLoop() {
    canSpawn = false;
}

// Ends instead of waiting when a test fails, so money earned later starts nothing until
// ReceiveItem is called again. With 3 money and 3 units flying, 3 - 3 = 0 and no fourth unit is
// thrown.
Routine FurnitureSpawnerController::ThrowRoutine() {
    while (true) {
        const ResourcesManager* ledger = Ledger();
        // Units still flying are paid when they land: that money is spoken for.
        if (!ledger || ledger->moneyCount - moneyInFlight() <= 0) co_return;
        if (!canSpawn || boxWillBeProduced >= kMostBoxesPaidAhead) co_return;
        ThrowOneUnit();
        co_await WaitSeconds(moneyDropDelay);
    }
}

void FurnitureSpawnerController::ThrowOneUnit() {
    SceneObject* unitTemplate = resourceToTake.get();
    const PlayerController* player = PlayerController::instance.get();
    if (!unitTemplate || !player) return;
    const Vec3 from = player->object().position() + Vec3{0, 1.5f, 0};
    SceneObject* unit = scene().Instantiate(*unitTemplate, from, Quat{});
    if (auto* wobble = unit->GetComponent<Wobblinger>()) {
        wobble->SetEnabled(false);
        scene().Destroy(wobble);
    }
    // Must be listed before the next test in ThrowRoutine, as the ledger does not change until the
    // landing.
    inFlight_.push_back(unit);
    TweenManager& tweens = engine().tweens();
    tweens.Rotate(*unit, {0, 0, 360}, kTurnSeconds);
    const Vec3 to = receivePoint ? receivePoint->position() : object().position();
    // Handles, not raw pointers: the workshop or the unit may be destroyed before the flight ends.
    Handle<FurnitureSpawnerController> self = this;
    Handle<SceneObject> thrown = unit;
    tweens.Jump(*unit, to, kThrowPower, 1, receiveTime)
        .SetEase(Ease::Linear)
        .OnComplete([self, thrown] {
            if (FurnitureSpawnerController* workshop = self.get()) workshop->Land(thrown.get());
        });
}

// Takes the unit off the flying list and the money off the ledger in one call, so the free amount
// stays the same: 5 money with 2 flying leaves 3, and after one landing 4 with 1 flying leaves 3.
// A null unit is still charged and counted; only its clean-up is skipped.
void FurnitureSpawnerController::Land(SceneObject* unit) {
    if (unit) {
        const Handle<SceneObject> h(unit);
        inFlight_.erase(std::remove(inFlight_.begin(), inFlight_.end(), h), inFlight_.end());
    }
    if (ResourcesManager* ledger = Ledger()) ledger->UpdateMoneyCount(-1);
    if (SceneObject* c = car.get())
        GameController::CircScaleTween(*c, defCarScale, 1.1f, Ease::InCirc);
    if (woodReceived < INT32_MAX) woodReceived += 1;
    SavePaidUnits();
    if (!unit) return;
    // The turn lasts kTurnSeconds, which can be longer than the flight (0.8 against the default
    // 0.4 seconds), so it is stopped before the unit is destroyed.
    engine().tweens().Kill(*unit);
    scene().Destroy(unit, 0.1f);
}

}  // namespace tt
