// The rent side of a house plot: the clock that adds one money bundle to the
// rent stack every period once a tenant pays, the pick-up that throws the
// bundles onto the character, and the stack's bundle count kept in the store
// so that uncollected rent survives a restart.
#include <algorithm>
#include <cstdint>
#include <string>

#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/save_keys.h"
#include "core/save_system_manager.h"
#include "houses/building_controller.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/devices/particles.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"

namespace tt {
namespace {

// Part of the key under which stored counts are found; with another word, the piles of existing
// saves would not be read back.
constexpr const char* kRentBundlesWord = "rentBundles";

// Null without a GameManager, so each caller brings its own fallback, such as one bundle per round
// or a flight of 0.3 seconds.
const ExchangeBuildingManager* Tuning() {
    GameManager* gm = GameManager::instance.get();
    return gm ? &gm->exchangeBuildingManager : nullptr;
}

}  // namespace

// There is no separate counter: the count is the number of children under the stack's collector,
// so a bundle leaves it the moment it gets another parent. Without a stack or collector it is 0.
int BuildingController::rentBundles() const {
    const Stacker* pile = stacker.get();
    const SceneObject* bundles = pile ? pile->collector.get() : nullptr;
    return bundles ? static_cast<int>(bundles->childCount()) : 0;
}

// Bundles on their way to the character count as waiting until their money
// is in, so a run closed mid-flight finds them back on the stack.
void BuildingController::SaveRentPile() const {
    // Built once and then reused, so the plot's name and constructionId at the first save stay in
    // the key for this object's life.
    if (rentPileKey_.empty()) rentPileKey_ = PlotKey(kRentBundlesWord);
    // With 5 bundles on the stack and 2 in the air, 7 is stored.
    SaveSystemManager::SaveField(rentPileKey_,
                                 static_cast<int32_t>(rentBundles() + rentBundlesInFlight_));
}

// The bundles come back placed at once, without the jump of a new one.
void BuildingController::RestoreRentPile() {
    const int onPile = rentBundles();
    const int stored = SaveSystemManager::LoadChecked(
        SaveKey::RentBundles, PlotKey(kRentBundlesWord), static_cast<int32_t>(onPile));
    // The restore only tops the pile up and never removes a bundle: 5 stored with 2 already there
    // makes 3 more. With nothing stored, the default is the present count and nothing is made.
    if (stored <= onPile) return;
    const GameController* gc = GameController::instance.get();
    const SceneObject* bundleTemplate = gc ? gc->moneyBoxTemplateWParticle.get() : nullptr;
    if (!bundleTemplate || !stacker) {
        log::Warning("BuildingController on " + object().path() +
                     ": no rent stack or no GameController.moneyBoxTemplateWParticle; " +
                     std::to_string(stored - onPile) + " stored rent bundles are not shown.");
        return;
    }
    for (int i = onPile; i < stored; ++i) {
        SceneObject* bundle = scene().Instantiate(*bundleTemplate);
        bundle->SetLocalScale(Vec3::One());
        bundle->SetPosition(object().position());
        stacker->ReceiveItem(bundle, false);
    }
    stacker->SetUpStacker(false);
}

Routine BuildingController::CustomerRentRoutine() {
    // Comes before the clock starts, because a new bundle's SaveRentPile overwrites the stored
    // count with what is on the stack by then. It also does not wait for rentPrice, so old rent is
    // back before a tenant pays.
    RestoreRentPile();
    co_await WaitUntil([this] { return rentPrice > 0; });
    StartRoutine(StartRentSpawning());
    // In time although the clock has been started already: it first lowers timerTime after a wait
    // of one second.
    timerTime = std::max(1, monthAsSeconds);
}

// A period of 0 or less would add a bundle every frame; one second is the
// shortest period the clock keeps.
Routine BuildingController::StartRentSpawning() {
    while (true) {
        // Read once per period, so a change of monthAsSeconds takes effect with the next one. At
        // 30, thirty waits bring timerTime from 30 to 0 and one bundle is made.
        const int period = std::max(1, monthAsSeconds);
        for (int second = 0; second < period; ++second) {
            co_await WaitSeconds(1);
            timerTime -= 1;
        }
        if (timerTime <= 0) {
            SpawnMoney();
            timerTime = std::max(1, monthAsSeconds);
        }
    }
}

void BuildingController::SpawnMoney() {
    const GameController* gc = GameController::instance.get();
    const SceneObject* bundleTemplate = gc ? gc->moneyBoxTemplateWParticle.get() : nullptr;
    if (!bundleTemplate || !stacker) {
        log::Warning("BuildingController on " + object().path() +
                     (stacker ? ": no GameController.moneyBoxTemplateWParticle"
                              : ": no rent stack (stacker)") +
                     "; a rent bundle was not made.");
        return;
    }
    SceneObject* bundle = scene().Instantiate(*bundleTemplate);
    bundle->SetLocalScale(Vec3::One());
    bundle->SetPosition(object().position());
    stacker->ReceiveItem(bundle, false);
    stacker->SetUpStacker(false);
    // Must follow the hand-over to the stack, since the saved number is counted from the
    // collector's children.
    SaveRentPile();
    StartRoutine(SettleBundle(bundle));
}

// Takes a handle, not a pointer, because the bundle or the stack may be gone by the end of the
// frame.
Routine BuildingController::SettleBundle(Handle<SceneObject> bundle) {
    co_await EndOfFrame();
    if (stacker && bundle) stacker->ReceiveItem(bundle.get(), true);
    co_await EndOfFrame();
}

// --- pick-up -------------------------------------------------------------------

void BuildingController::StartMoneyPickUp() {
    if (!moneyGetRoutineFinished) return;
    StartRoutine(GetMoneyByDelayRoutine());
}

Routine BuildingController::GetMoneyByDelayRoutine() {
    if (rentBundles() > 0)
        if (PlayerController* player = PlayerController::instance.get()) {
            // Shows the whole pile's worth at the start of the run: 4 bundles at a rentPrice of 50
            // give "+200". The count is widened to 64 bits before multiplying, so a large pile
            // does not overflow.
            if (Text* label = player->moneyText.get())
                label->SetText("+" +
                               std::to_string(static_cast<int64_t>(rentBundles()) * rentPrice));
            if (Animator* animator = player->moneyTextAnimator.get()) animator->SetTrigger("Money");
        }
    moneyGetRoutineFinished = false;
    while (true) {
        PlayerController* player = PlayerController::instance.get();
        if (rentBundles() == 0 || !player) {
            // Set before the pad is switched back on, as StartMoneyPickUp ignores calls while this
            // is false.
            moneyGetRoutineFinished = true;
            // The pad's volume goes off and on, so a character still on it
            // enters afresh and collects what comes later.
            SceneObject* padObject = rentArea ? rentArea->child(1) : nullptr;
            Volume* pad = padObject ? padObject->GetComponent<Volume>() : nullptr;
            if (!pad) {
                if (rentArea && !warnedNoPad_) {
                    warnedNoPad_ = true;
                    log::Warning(
                        "BuildingController on " + object().path() + ": rentArea " +
                        rentArea->path() +
                        " has no second child with a volume; the pick-up is not re-armed.");
                }
                co_return;
            }
            Handle<Volume> armed = pad;
            pad->SetEnabled(false);
            co_await WaitSeconds(0.05f);
            if (armed) armed->SetEnabled(true);
            co_return;
        }
        const ExchangeBuildingManager* tuning = Tuning();
        // At least 1: with 0 no round would take a bundle, and the loop would not end while the
        // pile had any.
        const int perGet = tuning ? std::max(1, tuning->moneyBoxCountPerGet) : 1;
        for (int round = 0; round < perGet; ++round) {
            // Counted again for each bundle, as the last round may run short: 5 bundles at 2 per
            // round leave as 2, 2 and 1.
            if (rentBundles() == 0) break;
            SendBundleToPlayer(*stacker->GetLastObjectTrans(), player->object());
        }
        // The pile is counted anew after this wait, so bundles that arrive during the run are
        // collected by it too.
        co_await WaitRealSeconds(tuning ? tuning->delayPerMoneyGet : 0);
    }
}

void BuildingController::SendBundleToPlayer(SceneObject& bundle, SceneObject& player) {
    const ExchangeBuildingManager* tuning = Tuning();
    TweenManager& tweens = engine().tweens();
    tweens.Kill(bundle);  // still settling on the stack
    // Takes the bundle out of the collector, which lowers rentBundles() at once and so lets the
    // pick-up loop reach its end. The in-flight count raised below makes up for it in the saved
    // total.
    bundle.SetParent(&player, true);
    const float flight = tuning ? tuning->moneyJumpTime : 0.3f;
    tweens.Scale(bundle, bundle.localScale() * 0.5f, flight);
    Handle<SceneObject> sent = &bundle;
    Handle<BuildingController> self = this;
    ++rentBundlesInFlight_;
    tweens
        .LocalJump(bundle, {0, 1.5f, 0}, tuning ? tuning->moneyJumpPower : 1,
                   tuning ? tuning->moneyJumpCount : 1, flight)
        .OnComplete([sent, self] {
            if (SceneObject* o = sent.get()) o->scene().Destroy(o);
            if (PlayerController* p = PlayerController::instance.get())
                if (ParticleEffect* particle = p->moneyPickUpParticle.get()) particle->Play();
            BuildingController* house = self.get();
            // Lowered before SaveRentPile below, so the landed bundle is no longer stored: with 3
            // on the stack and 2 in the air, the first landing saves 4.
            if (house) house->rentBundlesInFlight_ = std::max(0, house->rentBundlesInFlight_ - 1);
            if (GameManager* gm = GameManager::instance.get()) {
                gm->hapticManager.PlayHaptic("MoneyPickUp");
                gm->audioManager.PlayIfListed("collect");
                // Paid on landing, at the rentPrice of that moment, and before the smaller pile is
                // saved.
                if (house) gm->resourcesManager.UpdateMoneyCount(house->rentPrice);
            }
            if (house) house->SaveRentPile();
        });
}

}  // namespace tt
