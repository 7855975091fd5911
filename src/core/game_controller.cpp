/*
 * Starts the level's systems in order and then runs its timed work as routines. A payment uses two
 * of them side by side: MoneyStream hands perReceiveMoneyCount to the site at intervals, while
 * MoneyGrowth raises that shared amount. Both have to end together, which is why their handles are
 * kept and StopBuildingConstruction handles the pair. Since objects can vanish during a wait, the
 * routines look up the manager, the site and the guide again after waiting instead of keeping
 * pointers.
 */
#include "core/game_controller.h"
#include "core/settings.h"

#include <string>

#include "analytics/tovri_events_manager.h"
#include "core/ceo_guide.h"
#include "core/game_manager.h"
#include "core/saturated_add.h"
#include "core/save_system_manager.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"

namespace tt {

// The routine handles are left out because they are run-time state. perReceiveMoneyCount is
// listed, but its loaded value lasts only until the first stream, where MoneyGrowth overwrites it.
void GameController::Reflect(FieldVisitor& v) {
    Field(v, "moneyBoxTemplate", moneyBoxTemplate);
    Field(v, "moneyBoxTemplateWParticle", moneyBoxTemplateWParticle);
    Field(v, "wobbleStackersCollector", wobbleStackersCollector);
    Field(v, "activePlayerIndex", activePlayerIndex);
    Field(v, "houseIndex", houseIndex);
    Field(v, "ceo", ceo);
    Field(v, "customerSpawnPoint", customerSpawnPoint);
    Field(v, "indicators", indicators);
    Field(v, "island2", island2);
    Field(v, "chasartaviRentMoney", chasartaviRentMoney);
    Field(v, "perReceiveMoneyCount", perReceiveMoneyCount);
}

void GameController::Awake() {
    instance = this;
}

// Only the present holder clears the slot, so an old controller destroyed after a new one has
// woken does not wipe out the new one's entry.
void GameController::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void GameController::Start() {
    SetUpGame();
    if (CeoGuide* guide = Guide()) {
        guide->CheckThings();
        // Looked up a second time because CheckThings runs the guide's own code, after which the
        // first pointer may no longer be valid.
        if (CeoGuide* again = Guide()) again->ChooseTask();
    }
    houseIndex = SaveSystemManager::LoadChecked(SaveKey::HouseIndex, "houseIndex",
                                                static_cast<int32_t>(houseIndex));
    // Comes after houseIndex is loaded, so the stored value is already in place when the analytics
    // calls run.
    if (TovriEventsManager* events = TovriEventsManager::instance.get()) {
        events->StartPlayTimeForAnalytics();
        events->CallGameplayStarted();
    }
}

void GameController::Update() {
    if (!Settings::DeveloperMode()) return;  // the developer keys
    const Input& input = engine().input();
    if (input.GetKeyDown("Space") && chasartaviRentMoney) chasartaviRentMoney->SetActive(true);
    if (input.GetKeyDown("B")) {
        // A quick way to test big loads; neither value is saved, the speed label stays as it is.
        if (GameManager* gm = GameManager::instance.get())
            gm->resourcesManager.resourceCapacity = 1000;
        // GameManager's speedIndex is not touched, so the next press of the speed button goes on
        // from its old position.
        engine().time().SetTimeScale(3);
    }
}

void GameController::SetUpGame() {
    if (GameManager* gm = GameManager::instance.get()) gm->resourcesManager.SetUpResourcesSave();
}

// CeoGuide is not a Component, so each component is cross-cast to the interface and the first
// match wins. Nothing is cached: every call searches again and may return null.
CeoGuide* GameController::Guide() const {
    SceneObject* guideObject = ceo.get();
    if (!guideObject) return nullptr;
    for (const auto& c : guideObject->components())
        if (auto* guide = dynamic_cast<CeoGuide*>(c.get())) return guide;
    return nullptr;
}

// --- money stream ---------------------------------------------------------

bool GameController::isStreaming() const {
    return StartBuildingConstructionHandle.isRunning();
}

void GameController::StartBuildingConstruction(MoneyReceiver& construction, Vec3 moneySpawnPoint) {
    // A second site does not replace the first. The running stream has to end or be stopped before
    // another can begin.
    if (isStreaming()) return;
    // The stream outlives this call, so it holds the site as a component handle, which can be
    // tested after each wait; a bare MoneyReceiver reference could dangle.
    auto* site = dynamic_cast<Component*>(&construction);
    if (!site) {
        log::Warning("GameController: a money receiver that is not a component cannot be paid.");
        return;
    }
    StartBuildingConstructionHandle = StartRoutine(MoneyStream(site, moneySpawnPoint));
}

void GameController::StopBuildingConstruction() {
    // MoneyStream calls this as well when its site is gone, right before its own co_return.
    if (!StartBuildingConstructionHandle.isSet()) return;
    // The growth has no end of its own while a GameManager exists, so stopping only the stream
    // would leave the amount climbing.
    StopRoutine(growthHandle_);
    growthHandle_.Clear();
    StopRoutine(StartBuildingConstructionHandle);
    StartBuildingConstructionHandle.Clear();
}

// The first delay is in game time, so the speed button shortens it; the
// transfers and the growth run in real time and keep their pace at any speed.
Routine GameController::MoneyStream(Handle<Component> site, Vec3 moneySpawnPoint) {
    if (GameManager* gm = GameManager::instance.get()) {
        const float delay = gm->constructionManager.delayOnMoneyDropStartInConstruction;
        if (delay > 0) co_await WaitSeconds(delay);
    }
    // Started after the delay and before the first transfer: the growth sets the amount back to
    // its base value before its first wait, so a new site does not inherit the last stream's
    // raised amount.
    growthHandle_ = StartRoutine(MoneyGrowth());
    while (true) {
        GameManager* gm = GameManager::instance.get();
        auto* receiver = dynamic_cast<MoneyReceiver*>(site.get());
        // Without money the round is skipped but the stream and the growth go on, so payment
        // resumes by itself once money arrives.
        if (gm && receiver && gm->resourcesManager.moneyCount > 0)
            receiver->AddMoneyToConstruction(perReceiveMoneyCount, moneySpawnPoint);
        Component* siteNow = site.get();  // the payment may have finished the site
        if (!gm || !siteNow || !siteNow->object().activeInHierarchy()) {
            // The growth is stopped here too: on a first transfer made inside the
            // starting call the stream's handle is not stored yet.
            StopRoutine(growthHandle_);
            growthHandle_.Clear();
            StopBuildingConstruction();
            co_return;
        }
        co_await WaitRealSeconds(gm->constructionManager.sendMoneyEverySeconds);
    }
}

// The amount grows by addition, not by doubling: with moneyCountPerTransfer at 5 it runs 5, 10,
// 15, one step per interval.
Routine GameController::MoneyGrowth() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) co_return;
    perReceiveMoneyCount = gm->constructionManager.moneyCountPerTransfer;
    while (true) {
        co_await WaitRealSeconds(gm->constructionManager.duplicationOfMoneyTransferInSeconds);
        gm = GameManager::instance.get();
        if (!gm) co_return;
        // A plain int sum could overflow on a long stream, which is undefined behaviour.
        perReceiveMoneyCount =
            SaturatedAdd(perReceiveMoneyCount, gm->constructionManager.moneyCountPerTransfer);
    }
}

// --- guide tasks ----------------------------------------------------------

void GameController::StartCeoTaskByDelay(int _ownerCeoTaskIndex, float _ceoTaskStartDelay) {
    // The handle is not kept, so a waiting count cannot be cancelled from here, and several can
    // wait at the same time.
    StartRoutine(CeoTaskByDelay(_ownerCeoTaskIndex, _ceoTaskStartDelay));
}

Routine GameController::CeoTaskByDelay(int ownerCeoTaskIndex, float delay) {
    if (delay > 0) co_await WaitSeconds(delay);
    // The guide is asked only after the wait, so the index is compared with the task current at
    // that moment. A count started for task 2 is lost if the guide has moved on to task 3
    // meanwhile.
    CeoGuide* guide = Guide();
    if (!guide) co_return;
    int* completed = guide->SelectedTaskCompletedCount();
    // A count that belongs to another task than the current one is dropped.
    if (!completed || guide->CurrentCeoTaskIndex() != ownerCeoTaskIndex) co_return;
    *completed += 1;
    // For task 3 the key is "3completed_tasksCountToStartThisTask". The count is saved before the
    // check below, because that call may change the guide's state.
    SaveSystemManager::SaveField(
        std::to_string(guide->CurrentCeoTaskIndex()) + "completed_tasksCountToStartThisTask",
        static_cast<int32_t>(*completed));
    guide->Check_CEO_TaskStart();
}

// --- pop tween ------------------------------------------------------------

void GameController::CircScaleTween(SceneObject& scalingObject, Vec3 defScale, float scaleAmount,
                                    Ease ease) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    TweenManager& tweens = engine->tweens();
    // Without this, repeated calls would stack pops on one object and the tweens would fight over
    // its scale.
    if (tweens.IsTweening(scalingObject)) return;
    // The object can be destroyed during the first 0.1 s, so the completion callback holds a
    // handle and tests it.
    Handle<SceneObject> target = &scalingObject;
    // If MotionScaled leaves the amount as it is, defScale 1 with scaleAmount 1.2 reaches 1.2
    // after 0.1 s and is back at 1 after 0.2 s. The way back aims at the defScale passed in, not
    // at the scale the object had before.
    tweens.Scale(scalingObject, defScale * Settings::MotionScaled(scaleAmount), 0.1f)
        .SetEase(ease)
        .OnComplete([target, defScale, ease] {
            SceneObject* o = target.get();
            Engine* e = Engine::Current();
            if (o && e) e->tweens().Scale(*o, defScale, 0.1f).SetEase(ease);
        });
}

}  // namespace tt
