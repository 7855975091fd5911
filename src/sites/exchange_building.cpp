/*
 * Takes items off the player's back, turns each into as many money bundles as its price, and later
 * flies the piled bundles to the player as money. A delivery runs as two routines side by side:
 * one takes items in steps, the other raises the number taken per step. The pile has no counter of
 * its own: its size is the number of children under the stacker's collector, and that number is
 * what gets saved. Start has to run before the rest, because it picks the save key and rebuilds
 * the pile from it. Pick-up is a separate routine that runs until the pile is empty.
 */
#include "sites/exchange_building.h"

#include "platform/store/store.h"

#include <algorithm>
#include <vector>

#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "carrying/wobblinger.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/logging.h"
#include "core/saturated_add.h"
#include "core/save_system_manager.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/devices/particles.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"

namespace tt {
namespace {

constexpr const char* kPileKey = "MoneyCountExchange";
// Limits only what Start brings back; nothing here caps a pile that grows during play.
constexpr int kMaxRestoredBundles = 10000;

// Null exactly when there is no GameManager. The result points into that object, so the routines
// ask for it again after a wait instead of keeping it.
const ExchangeBuildingManager* Tuning() {
    GameManager* gm = GameManager::instance.get();
    return gm ? &gm->exchangeBuildingManager : nullptr;
}

// Every exchange building of the level, shown or hidden, in hierarchy order.
std::vector<ExchangeBuilding*> AllExchangeBuildings(const Scene& level) {
    // Inactive buildings count too, so the choice of save key does not change when one of them is
    // switched on later.
    std::vector<ExchangeBuilding*> all;
    for (const auto& root : level.roots())
        root->GetComponentsInChildren<ExchangeBuilding>(all, true);
    return all;
}

}  // namespace

// The routine handles and saveKey_ are left out because they are set while the game runs.
void ExchangeBuilding::Reflect(FieldVisitor& v) {
    Field(v, "stacker", stacker);
    Field(v, "meshTrans", meshTrans);
    Field(v, "resourceReceivePoint", resourceReceivePoint);
    Field(v, "perReceiveBoxCount", perReceiveBoxCount);
    Field(v, "havePriceBox", havePriceBox);
    Field(v, "pricesBoxObj", pricesBoxObj);
    Field(v, "priceBoxCollector", priceBoxCollector);
    Field(v, "priceBoxTemplate", priceBoxTemplate);
    Field(v, "onMaterialReceiveParticle", onMaterialReceiveParticle);
    Field(v, "moneyGetRoutineFinished", moneyGetRoutineFinished);
    Field(v, "maxShownBundles", maxShownBundles);
}

// Counts children of the collector, hidden bundles included. Moving a bundle to another parent is
// therefore enough to take it off the pile, and a missing stacker or collector reads as an empty
// pile.
int ExchangeBuilding::pileCount() const {
    const Stacker* pile = stacker.get();
    const SceneObject* collector = pile ? pile->collector.get() : nullptr;
    return collector ? static_cast<int>(collector->childCount()) : 0;
}

void ExchangeBuilding::SavePileCount() const {
    SaveSystemManager::SaveField(saveKey_, static_cast<int32_t>(pileCount()));
}

// --- start -------------------------------------------------------------------

void ExchangeBuilding::Start() {
    GameManager* gm = GameManager::instance.get();
    if (havePriceBox && gm && priceBoxTemplate && priceBoxCollector)
        for (size_t i = 0; i < gm->resourcesManager.resourcesList.size(); ++i)
            scene().Instantiate(*priceBoxTemplate, priceBoxCollector.get());

    // The key has to be settled before anything is loaded or saved. Alone in the level the
    // building uses the plain key; with a second one present, a building named "Shop" uses
    // "MoneyCountExchangeShop".
    const std::vector<ExchangeBuilding*> all = AllExchangeBuildings(scene());
    saveKey_ = kPileKey;
    if (all.size() > 1) {
        saveKey_ += object().name();
        for (const ExchangeBuilding* other : all)
            if (other != this && other->object().name() == object().name())
                log::Warning("ExchangeBuilding on " + object().path() + ": another exchange " +
                             "building has the same object name (" + other->object().path() +
                             "); both piles are saved under \"" + saveKey_ +
                             "\" and overwrite each other.");
    }

    // A save made while the level had one exchange building holds its pile
    // under the plain key; the level's first building takes it over once, so
    // a level that gains a second building loses no uncollected money.
    if (all.size() > 1 && all.front() == this) {
        KeyValueStore& store = scene().engine().store();
        // If this building already has a pile under its own key, that one is kept and the plain
        // key is left alone.
        if (store.HasKey(kPileKey) && !store.HasKey(saveKey_)) {
            const int32_t plain =
                SaveSystemManager::LoadChecked(SaveKey::MoneyCountExchange, kPileKey, 0);
            SaveSystemManager::SaveField(saveKey_, plain);
            // Without this the old amount would stay in the store and could be taken over again.
            store.DeleteKey(kPileKey);
        }
    }

    // The pile is made to hold exactly the stored number of bundles; bundles
    // placed in the level count towards it instead of coming on top each start.
    const int onPile = pileCount();
    // With nothing stored yet, the bundles placed in the level are the default, so neither loop
    // below changes the pile.
    int stored = SaveSystemManager::LoadChecked(SaveKey::MoneyCountExchange, saveKey_,
                                                static_cast<int32_t>(onPile));
    // A damaged save must not stall the start making billions of bundles.
    if (stored > kMaxRestoredBundles) {
        log::Warning("ExchangeBuilding on " + object().path() + ": stored pile of " +
                     std::to_string(stored) + " bundles under \"" + saveKey_ + "\" is more than " +
                     std::to_string(kMaxRestoredBundles) + "; restoring " +
                     std::to_string(kMaxRestoredBundles) + ".");
        stored = kMaxRestoredBundles;
    }
    // Only the difference is made: with 3 bundles placed and 8 stored, five are added. They join
    // the pile at the end of the frame, so pileCount() does not include them yet when Start
    // returns.
    for (int i = onPile; i < stored; ++i) SpawnMoney();
    if (stored < onPile) {
        SceneObject* collector = stacker->collector.get();
        // Works down from the top so that the indices still to be visited stay valid. With 5 on
        // the pile and 2 stored, children 4, 3 and 2 go. A negative stored number is treated as 0.
        for (int i = onPile - 1; i >= std::max(stored, 0); --i) {
            SceneObject* surplus = collector->child(static_cast<size_t>(i));
            surplus->SetParent(nullptr, true);  // off the pile now; removed at the frame's end
            scene().Destroy(surplus);
        }
    }
}

// --- bundles onto the pile ---------------------------------------------------

void ExchangeBuilding::SpawnMoney() {
    // Makes the bundle at the building's own position and leaves the stacking to CallAfterOnFrame,
    // so the pile does not grow until the frame ends. If the template or the stacker is missing,
    // the bundle is skipped with a warning.
    GameController* gc = GameController::instance.get();
    SceneObject* bundleTemplate = gc ? gc->moneyBoxTemplate.get() : nullptr;
    if (!bundleTemplate) {
        log::Warning("ExchangeBuilding on " + object().path() +
                     ": no GameController.moneyBoxTemplate; a money bundle was not made.");
        return;
    }
    if (!stacker) {
        log::Warning("ExchangeBuilding on " + object().path() +
                     " has no stacker for its money pile; a money bundle was not made.");
        return;
    }
    SceneObject* bundle = scene().Instantiate(*bundleTemplate);
    bundle->SetLocalScale(Vec3::One());
    bundle->SetPosition(object().position());
    StartRoutine(CallAfterOnFrame(bundle));
}

// Puts the bundle on the pile at the end of this frame and saves one frame end later, when bundles
// made in the same frame have been stacked as well. The stacker and the bundle are checked after
// the wait, as either may be gone by then.
Routine ExchangeBuilding::CallAfterOnFrame(Handle<SceneObject> bundle) {
    co_await EndOfFrame();
    Stacker* pile = stacker.get();
    if (pile && bundle) {
        // Measured before the bundle is added: with maxShownBundles at 20, the 20th bundle finds
        // 19 on the pile and is shown, the 21st finds 20 and is hidden.
        const bool hidden = maxShownBundles > 0 && pileCount() >= maxShownBundles;
        pile->ReceiveItem(bundle.get(), !hidden);
        if (hidden) bundle->SetActive(false);
    }
    co_await EndOfFrame();
    SavePileCount();
}

// Pays for one item, so a price of 3 gives three bundles spaced by delayPerMoneyStack. A count of
// 0 makes none.
Routine ExchangeBuilding::SpawnMoneyWithDelay(int count) {
    for (int i = 0; i < count; ++i) {
        SpawnMoney();
        const ExchangeBuildingManager* tuning = Tuning();
        co_await WaitRealSeconds(tuning ? tuning->delayPerMoneyStack : 0);
    }
}

// --- delivery ------------------------------------------------------------------

Stacker* ExchangeBuilding::PlayerBackStack() const {
    PlayerController* player = PlayerController::instance.get();
    return player ? player->stacker.get() : nullptr;
}

void ExchangeBuilding::StartExchanging() {
    if (startExchangingHandle.isRunning()) return;
    // Started ahead of the exchange loop because it sets perReceiveBoxCount back to the base
    // amount that the loop reads; otherwise a new visit could begin with the count the last one
    // reached.
    growthHandle_ = StartRoutine(IncreasePerBoxCountRoutine());
    Logging::Log("Exchanging...");
    startExchangingHandle = StartRoutine(StartExchangingRoutine());
}

void ExchangeBuilding::StopExchanging() {
    if (!startExchangingHandle.isRunning()) return;
    // Stops only the loop that takes items. The payment routines were started without keeping
    // their handles, so items already taken are still paid in full.
    StopRoutine(startExchangingHandle);
    startExchangingHandle.Clear();
    StopRoutine(growthHandle_);
    growthHandle_.Clear();
    SetActivePriceBox(false);
}

// Raises the step size by the base amount after every interval: with boxCountPerExchange at 2 it
// goes 2, 4, 6 and so on. The growth has no upper limit of its own, hence the saturated addition.
// It runs until StopExchanging ends it or the tuning is gone.
Routine ExchangeBuilding::IncreasePerBoxCountRoutine() {
    const ExchangeBuildingManager* tuning = Tuning();
    if (!tuning) co_return;
    perReceiveBoxCount = tuning->boxCountPerExchange;
    while (true) {
        co_await WaitRealSeconds(tuning->duplicationOfMaterialTransferInSeconds);
        tuning = Tuning();
        if (!tuning) co_return;
        perReceiveBoxCount = SaturatedAdd(perReceiveBoxCount, tuning->boxCountPerExchange);
    }
}

// The price is a number of bundles, and each bundle is worth 1 money when it reaches the player.
// An item without a Resource arrives here as index -1 and takes the warning path; a negative price
// counts as 0.
int ExchangeBuilding::PriceOf(int resourceIndex) const {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return 0;
    const auto& kinds = gm->resourcesManager.resourcesList;
    if (resourceIndex < 0 || static_cast<size_t>(resourceIndex) >= kinds.size()) {
        log::Warning("ExchangeBuilding on " + object().path() + ": resource index " +
                     std::to_string(resourceIndex) + " has no entry in the resource list (" +
                     std::to_string(kinds.size()) + " entries); the item is taken for nothing.");
        return 0;
    }
    return std::max(0, kinds[static_cast<size_t>(resourceIndex)].perResourcePrice);
}

Routine ExchangeBuilding::StartExchangingRoutine() {
    // Looks the player up anew at each call, so no pointer is held across the waits. A missing
    // player, stacker or collector counts as an empty back, which is why a false result also means
    // PlayerBackStack() is not null.
    auto backIsEmpty = [] {
        const PlayerController* player = PlayerController::instance.get();
        const Stacker* back = player ? player->stacker.get() : nullptr;
        const SceneObject* items = back ? back->collector.get() : nullptr;
        return !items || items->childCount() == 0;
    };
    while (true) {
        if (havePriceBox) SetActivePriceBox(backIsEmpty());
        // The loop rests here while there is nothing to take, so the effects below are not played
        // for an empty back.
        co_await WaitUntil([backIsEmpty] { return !backIsEmpty(); });
        // The count grows without end while the character stays; the rounds
        // stop with the items rather than counting on.
        for (int round = 0; round < perReceiveBoxCount; ++round) {
            // ReceiveResource moves the item to another parent, which is what makes the back run
            // empty. With 4 items carried and a step size of 6, four are taken and the fifth round
            // ends the step.
            if (backIsEmpty()) break;
            SceneObject* item = PlayerBackStack()->GetLastObjectTrans();
            const Resource* resource = item->GetComponent<Resource>();
            // Read before the item is handed over, since both the payment and the ledger need it.
            const int index = resource ? resource->resourceIndex : -1;
            StartRoutine(SpawnMoneyWithDelay(PriceOf(index)));
            ReceiveResource(item, index);
        }
        if (ParticleEffect* particle = onMaterialReceiveParticle.get())
            if (!particle->isPlaying()) particle->Play();
        if (GameManager* gm = GameManager::instance.get()) {
            gm->audioManager.PlayIfListed("sell");
            gm->hapticManager.PlayHapticIfListed("Drop");
        }
        TweenManager& tweens = engine().tweens();
        // A mesh that is still moving is left alone, so steps closer together than the 0.2 second
        // punch do not pile punches on each other.
        if (SceneObject* mesh = meshTrans.get())
            if (!tweens.IsTweening(*mesh))
                tweens.PunchScale(*mesh, {0.2f, 0.2f, 0.2f}, 0.2f, 10, 1);
        const ExchangeBuildingManager* tuning = Tuning();
        co_await WaitRealSeconds(tuning ? tuning->delayPerExchange : 0);
    }
}

// Moves the item out of the player's stack at once and lets it jump into the building, where it is
// destroyed on landing. The ledger is updated right here and does not wait for the jump.
void ExchangeBuilding::ReceiveResource(SceneObject* recourceTrans, int _resourceIndex) {
    if (!recourceTrans) return;
    SceneObject& item = *recourceTrans;
    TweenManager& tweens = engine().tweens();
    tweens.Kill(item);  // a jump still landing on the back must not fight the one into the building
    // Has to come before the jump: the target is a local zero, which means the receive point, or
    // the building's own origin if there is none.
    item.SetParent(resourceReceivePoint ? resourceReceivePoint.get() : &object(), true);
    if (auto* wobble = item.GetComponent<Wobblinger>()) wobble->SetEnabled(false);
    // No longer carried: the character must not touch it again on its way in
    // (it would count it back into the carried list).
    // Reused: items arrive all through play, and disabling calls no game code back.
    static thread_local std::vector<Volume*> volumes;
    volumes.clear();
    item.GetComponentsInChildren<Volume>(volumes, true);
    for (Volume* volume : volumes) volume->SetEnabled(false);

    if (const ExchangeBuildingManager* tuning = Tuning()) {
        if (tuning->randomRotationOnJump) {
            Random& random = engine().random();
            // Each axis gets its own random angle, and the turn lasts as long as the jump, so both
            // end together.
            const Vec3 angles{random.Range(tuning->exchange_minRot, tuning->exchange_maxRot),
                              random.Range(tuning->exchange_minRot, tuning->exchange_maxRot),
                              random.Range(tuning->exchange_minRot, tuning->exchange_maxRot)};
            tweens.LocalRotate(item, angles, tuning->resourceJumpTime);
        }
        // A handle instead of a pointer, because the item may be gone before the jump completes.
        Handle<SceneObject> taken = &item;
        tweens
            .LocalJump(item, Vec3::Zero(), tuning->resourceJumpPower, tuning->resourceJumpCount,
                       tuning->resourceJumpTime)
            .OnComplete([taken] {
                if (SceneObject* o = taken.get()) o->scene().Destroy(o);
            });
    } else {
        // Tuning is missing only when there is no GameManager, so this path also ends at the check
        // below without touching the ledger.
        scene().Destroy(&item);
    }

    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    gm->audioManager.PlayIfListed("drop");
    ResourcesManager& ledger = gm->resourcesManager;
    ledger.UpdateResourceCount(-1, _resourceIndex);
    ledger.resourceCount = std::max(0, ledger.resourceCount - 1);
    // Only indices 0 and 2 have a list of carried objects here; for other kinds just the counts
    // change.
    std::vector<Handle<SceneObject>>* carried = _resourceIndex == 0   ? &ledger.woodResources
                                                : _resourceIndex == 2 ? &ledger.brickResources
                                                                      : nullptr;
    if (carried) {
        const Handle<SceneObject> handle = &item;
        carried->erase(std::remove(carried->begin(), carried->end(), handle), carried->end());
    }
}

void ExchangeBuilding::SetActivePriceBox(bool activate) {
    SceneObject* box = pricesBoxObj.get();
    // The exchange loop calls this on every pass, so an unchanged state has to return early or the
    // punch would replay each time.
    if (!box || box->activeSelf() == activate) return;
    box->SetActive(activate);
    if (!activate) return;
    TweenManager& tweens = engine().tweens();
    // A scale punch left from an earlier showing would otherwise run together with the new one.
    tweens.Kill(*box, TweenProperty::Scale);
    tweens.PunchScale(*box, {0.2f, 0.2f, 0.2f}, 0.3f, 10, 1);
}

// --- pick-up -------------------------------------------------------------------

void ExchangeBuilding::StartMoneyPickUp() {
    if (!moneyGetRoutineFinished) return;
    StartRoutine(GetMoneyByDelayRoutine());
}

// Sends bundles in groups of moneyBoxCountPerGet until the pile is empty. Bundles that land on the
// pile meanwhile are collected in the same run, though the label keeps the number counted at the
// start.
Routine ExchangeBuilding::GetMoneyByDelayRoutine() {
    if (pileCount() > 0)
        if (PlayerController* player = PlayerController::instance.get()) {
            if (Text* label = player->moneyText.get())
                label->SetText("+" + std::to_string(pileCount()));
            if (Animator* animator = player->moneyTextAnimator.get()) animator->SetTrigger("Money");
        }
    // Set before the first wait, so that stepping on the pad again cannot start a second run over
    // the same pile.
    moneyGetRoutineFinished = false;
    while (true) {
        // Fetched again on every pass, as the player may have gone during the wait.
        PlayerController* player = PlayerController::instance.get();
        if (pileCount() == 0 || !player) {
            // Without a character to receive them the bundles stay on the pile.
            moneyGetRoutineFinished = true;
            co_return;
        }
        const ExchangeBuildingManager* tuning = Tuning();
        const int perGet = tuning ? tuning->moneyBoxCountPerGet : 1;
        for (int round = 0; round < perGet; ++round) {
            if (pileCount() == 0) break;
            SendBundleToPlayer(*stacker->GetLastObjectTrans(), player->object());
        }
        co_await WaitRealSeconds(tuning ? tuning->delayPerMoneyGet : 0);
    }
}

// Flies one bundle to the player and credits its money on landing, not on departure. Without
// tuning it returns before touching the bundle, which then stays on the pile.
void ExchangeBuilding::SendBundleToPlayer(SceneObject& bundle, SceneObject& player) {
    const ExchangeBuildingManager* tuning = Tuning();
    if (!tuning) return;
    TweenManager& tweens = engine().tweens();
    tweens.Kill(bundle);  // still settling on the pile
    if (!bundle.activeSelf()) {
        // One of the hidden ones: it leaves from the top of the shown heap.
        SceneObject* heap = stacker ? stacker->collector.get() : nullptr;
        // The bundle is still a child of the heap here. With maxShownBundles at 20 it starts from
        // child 19, the topmost one shown.
        if (heap && maxShownBundles > 0 && heap->childCount() >= size_t(maxShownBundles))
            bundle.SetPosition(heap->child(size_t(maxShownBundles) - 1)->position());
        bundle.SetActive(true);
    }
    // Takes the bundle off the pile and makes the jump follow a moving player, since its target is
    // local to the player. The scale is read after this, because it is relative to the new parent.
    bundle.SetParent(&player, true);
    tweens.Scale(bundle, bundle.localScale() * 0.5f, tuning->moneyJumpTime);
    Handle<SceneObject> sent = &bundle;
    // The building may be gone when the bundle lands; the money is credited all the same and only
    // the save is skipped.
    Handle<ExchangeBuilding> self = this;
    tweens
        .LocalJump(bundle, {0, 1.5f, 0}, tuning->moneyJumpPower, tuning->moneyJumpCount,
                   tuning->moneyJumpTime)
        .OnComplete([sent, self] {
            if (SceneObject* o = sent.get()) o->scene().Destroy(o);
            if (PlayerController* p = PlayerController::instance.get())
                if (ParticleEffect* particle = p->moneyPickUpParticle.get()) particle->Play();
            if (GameManager* gm = GameManager::instance.get()) {
                gm->hapticManager.PlayHaptic("MoneyPickUp");
                gm->audioManager.PlayIfListed("collect");
                gm->resourcesManager.UpdateMoneyCount(1);
            }
            if (ExchangeBuilding* building = self.get()) building->SavePileCount();
        });
}

}  // namespace tt
