/*
 * Runs a building site that is paid for in instalments and replaced by the built object once the
 * price is met. Start restores the paid amount and the unlock flag from the save; after that
 * AddMoneyToConstruction moves money from the player's ledger to the site, saves it and schedules
 * a finish check. CheckOnFinishConstruction serves both paths, and its argument tells a quiet
 * restore from a live completion. The save keys are built from the parent object's name, so
 * renaming that parent detaches a site from its stored progress.
 */
#include "sites/construction.h"

#include <algorithm>
#include <charconv>

#include "analytics/tovri_events_manager.h"
#include "camera/orbicam_controller.h"
#include "core/calc_utils.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "core/settings.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "guidance/tutorial_controller.h"
#include "platform/base/log.h"
#include "platform/camera/virtual_camera.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/player_controller.h"

namespace tt {
namespace {

// Limits only the visual: a payment of 200 launches five bundles, a payment of 3 launches three.
constexpr int kMaxBundlesPerPayment = 5;
constexpr float kBundleHeight = 1.5f;  // above the carrier the bundles leave from

// An empty handle is skipped, which lets callers leave scene references unset.
void SetActive(const Handle<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// Binds each member to a name string. The text is separate from the C++ identifier, so renaming a
// member does not require changing its string. Working state such as shownMissing_ and
// checkOnFinishHandle is not listed.
void Construction::Reflect(FieldVisitor& v) {
    Field(v, "islandName", islandName);
    Field(v, "islandIndex", islandIndex);
    Field(v, "constructionId", constructionId);
    Field(v, "makePunchOnBuilt", makePunchOnBuilt);
    Field(v, "makeCameraShake", makeCameraShake);
    Field(v, "makeCameraTransition", makeCameraTransition);
    Field(v, "itemReceivePoint", itemReceivePoint);
    Field(v, "commonCM_Trans", commonCM_Trans);
    Field(v, "cmTransitionSeconds", cmTransitionSeconds);
    Field(v, "cmDelayOnShake", cmDelayOnShake);
    Field(v, "cameraShakeAmplitude", cameraShakeAmplitude);
    Field(v, "builtObjectAreaSquare", builtObjectAreaSquare);
    Field(v, "builtObjectScript", builtObjectScript);
    Field(v, "builtObject", builtObject);
    Field(v, "hologram", hologram);
    Field(v, "unhideObjectsListAfterBuilt", unhideObjectsListAfterBuilt);
    Field(v, "hideObjectsListAfterBuilt", hideObjectsListAfterBuilt);
    Field(v, "kickPlayerOnBuilt", kickPlayerOnBuilt);
    Field(v, "playerKickPosition", playerKickPosition);
    Field(v, "UIBox", UIBox);
    Field(v, "UIBoxLocalScale", UIBoxLocalScale);
    Field(v, "priceBoxObj", priceBoxObj);
    Field(v, "lockBoxObj", lockBoxObj);
    Field(v, "priceFiller", priceFiller);
    Field(v, "constructionPrice", constructionPrice);
    Field(v, "constructionHaveItems", constructionHaveItems);
    Field(v, "priceTxt", priceTxt);
    Field(v, "missingTxt", missingTxt);
    Field(v, "needsUnlock", needsUnlock);
    Field(v, "unlocked", unlocked);
    Field(v, "unlockLevelIndex", unlockLevelIndex);
    Field(v, "unlockTxt", unlockTxt);
}

// --- keys ------------------------------------------------------------------

std::string Construction::ParentName() const {
    SceneObject* parent = object().parent();
    return parent ? parent->name() : std::string();
}

// Looks only at direct children of the same parent; a site nested deeper does not count.
bool Construction::SharesParentWithAnotherSite() const {
    SceneObject* parent = object().parent();
    if (!parent) return false;
    for (const auto& sibling : parent->children())
        if (sibling.get() != &object() && sibling->GetComponent<Construction>()) return true;
    return false;
}

// Builds the key in a member buffer and returns a reference to it, so the next call overwrites the
// text; copy it to keep it. Parent "Dock" with id 3 gives "DockconstructionHaveItems3".
const std::string& Construction::HaveItemsKey() const {
    const SceneObject* parent = object().parent();
    haveItemsKey_.clear();
    if (parent) haveItemsKey_ += parent->name();
    haveItemsKey_ += "constructionHaveItems";
    char digits[16];
    // to_chars writes no terminator, so the length comes from the end pointer.
    const char* end = std::to_chars(digits, digits + sizeof digits, constructionId).ptr;
    haveItemsKey_.append(digits, static_cast<size_t>(end - digits));
    return haveItemsKey_;
}

// The id is added only when another site shares the parent: "Dockunlocked" for a lone site,
// "Dockunlocked3" for id 3 beside a sibling. Adding or removing a sibling therefore changes the
// key an existing site reads.
std::string Construction::UnlockedKey() const {
    std::string key = ParentName() + "unlocked";
    if (SharesParentWithAnotherSite()) key += std::to_string(constructionId);
    return key;
}

// --- start -----------------------------------------------------------------

void Construction::Start() {
    if (!object().parent())
        log::Warning("Construction on '" + object().name() +
                     "' has no parent; its save keys start with an empty name and may collide "
                     "with another site's.");
    // Hidden before the finish check, which shows it again if the site is already paid for.
    SetActive(builtObject, false);
    // Has to precede the finish check, which compares the restored amount with the price.
    CheckSaves();
    CheckOnFinishConstruction(true);
    UpdatePriceTxt();
    SetActive(priceBoxObj, !needsUnlock);
    SetActive(lockBoxObj, needsUnlock);
    // Set before the load below, so a site without a lock passes true as its current value.
    if (!needsUnlock) unlocked = true;
    if (Text* label = unlockTxt.get()) label->SetText("Lvl. " + std::to_string(unlockLevelIndex));
    unlocked = SaveSystemManager::LoadChecked(SaveKey::SiteUnlocked, UnlockedKey(), unlocked);
    // Runs after the stored flag is read, so it writes the flag only for a site that was still
    // locked.
    CheckOnUnlock();
    // A site unlocked through its stored flag while its level is not yet
    // reached takes money; it must not go on showing the lock.
    if (unlocked) {
        SetActive(lockBoxObj, false);
        SetActive(priceBoxObj, true);
    }
    // Keeps the resting size that both box tweens aim from; it has to be read before either of
    // them changes the scale.
    if (SceneObject* box = UIBox.get()) UIBoxLocalScale = box->localScale();
}

void Construction::CheckSaves() {
    // A damaged save must not make the site ask for more than its price.
    constructionHaveItems = SaveSystemManager::LoadChecked(
        SaveKey::SiteMoneyPaid, HaveItemsKey(), static_cast<int32_t>(constructionHaveItems));
}

void Construction::CheckOnUnlock() {
    // Reaching the level exactly is enough: a site with index 3 stays locked at a stored level of
    // 2 and opens at 3.
    if (SaveSystemManager::LoadChecked(SaveKey::UnlockLevelIndex, "unlockLevelIndex",
                                       static_cast<int32_t>(0)) < unlockLevelIndex)
        return;
    // The flag is saved only on the change from locked to unlocked, so later calls just refresh
    // the boxes.
    if (!unlocked) {
        unlocked = true;
        SaveSystemManager::SaveField(UnlockedKey(), true);
    }
    SetActive(lockBoxObj, false);
    SetActive(priceBoxObj, true);
}

// --- carrier on the site ------------------------------------------------------

void Construction::OnEnterConstruction() {
    if (SceneObject* holo = hologram.get()) {
        holo->SetActive(true);
        TweenManager& tweens = engine().tweens();
        tweens.Kill(*holo);
        tweens.PunchScale(*holo, holo->localScale() * 0.2f, 0.3f, 0, 0);
    }
    ScaleUpUiBox();
    if (GameController* gc = GameController::instance.get())
        gc->StartBuildingConstruction(*this, object().position());
}

// Undoes OnEnterConstruction: hides the hologram, shrinks the box and ends the building state in
// the controller.
void Construction::OnExitConstruction() {
    SetActive(hologram, false);
    ScaleDownUiBox();
    if (GameController* gc = GameController::instance.get()) gc->StopBuildingConstruction();
}

void Construction::ScaleUpUiBox() {
    SceneObject* box = UIBox.get();
    if (!box) return;
    TweenManager& tweens = engine().tweens();
    tweens.Kill(*box);
    // The target is a multiple of the stored resting scale, not of the current one, so entering
    // repeatedly cannot make the box grow further.
    tweens.Scale(*box, UIBoxLocalScale * 1.2f, 0.25f);
}

void Construction::ScaleDownUiBox() {
    SceneObject* box = UIBox.get();
    if (!box) return;
    TweenManager& tweens = engine().tweens();
    // Stops a grow that is still running; otherwise two tweens would pull the same scale in
    // opposite directions.
    tweens.Kill(*box);
    tweens.Scale(*box, UIBoxLocalScale, 0.25f);
}

// --- payments ----------------------------------------------------------------

void Construction::AddMoneyToConstruction(int value, Vec3 moneySpawnPoint) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // Locked and fully paid sites take nothing. Returning here also leaves a pending finish check
    // running, so further calls after the last payment do not postpone completion.
    if (!unlocked || constructionHaveItems >= constructionPrice) return;
    ResourcesManager& ledger = gm->resourcesManager;
    // Takes the least of what is offered, owed and held, and never a negative sum. Offered 50,
    // with 70 of 100 paid and 20 in hand, the site takes 20.
    const int amount = std::max(
        0, std::min({value, constructionPrice - constructionHaveItems, ledger.moneyCount}));
    ledger.UpdateMoneyCount(-static_cast<int64_t>(amount));

    // The money is already counted; the bundles only show it moving.
    SceneObject* bundleTemplate = nullptr;
    // Without a controller or a template the payment still goes through, just without flying
    // bundles.
    if (GameController* gc = GameController::instance.get())
        bundleTemplate = gc->moneyBoxTemplate.get();
    if (bundleTemplate) {
        const Vec3 start = BundleStart(moneySpawnPoint);
        for (int i = 0; i < std::min(amount, kMaxBundlesPerPayment); ++i)
            LaunchMoneyBundle(*bundleTemplate, start);
    }

    // Cannot pass the price, since the amount was capped at what was still owed.
    constructionHaveItems += amount;
    SaveSystemManager::SaveField(HaveItemsKey(), static_cast<int32_t>(constructionHaveItems));
    // The tick climbs an octave as the site fills, so the ear hears how near it is.
    if (amount > 0) {
        // The pitch runs from 1 for an empty site to 2 for a full one; half paid gives 1.5.
        gm->audioManager.PlayIfListed("pay", 1.0f + paidFraction());
        gm->hapticManager.PlayHapticIfListed("Pay");
    }
    UpdatePriceTxt();
    // Cancels the previous wait before starting a new one, so at most one check is pending and
    // each accepted payment restarts the delay.
    StopRoutine(checkOnFinishHandle);
    checkOnFinishHandle = StartRoutine(CheckOnFinishRoutine());
}

// Above the walking character, or above the car while the car is driven (the
// camera keeps one followed carrier per player index). Without either, above
// the site.
Vec3 Construction::BundleStart(Vec3 moneySpawnPoint) const {
    const Vec3 up{0, kBundleHeight, 0};
    const GameController* gc = GameController::instance.get();
    // Index 0 stands for the walking character, and a missing controller is treated the same way.
    const int carrier = gc ? gc->activePlayerIndex : 0;
    if (carrier == 0) {
        if (PlayerController* player = PlayerController::instance.get())
            return player->object().position() + up;
    } else if (OrbicamController* cams = OrbicamController::instance.get()) {
        const auto& helpers = cams->mainCameraHelpersList;
        // A negative index, one beyond the list or a helper without a target all fall through to
        // the site's own position.
        if (carrier > 0 && static_cast<size_t>(carrier) < helpers.size())
            if (SceneObject* car = helpers[static_cast<size_t>(carrier)].target.get())
                return car->position() + up;
    }
    return moneySpawnPoint + up;
}

void Construction::LaunchMoneyBundle(SceneObject& bundleTemplate, Vec3 start) {
    Scene& level = scene();
    SceneObject* bundle = level.Instantiate(bundleTemplate);
    // Nothing may pick up a bundle that is only a picture of a payment.
    // Reused: bundles fly all through play, and disabling calls no game code back.
    static thread_local std::vector<Volume*> volumes;
    volumes.clear();
    bundle->GetComponentsInChildren<Volume>(volumes, true);
    for (Volume* volume : volumes) {
        volume->SetEnabled(false);
        level.Destroy(volume);
    }
    bundle->SetPosition(start);

    // Dereferenced without a test because AddMoneyToConstruction returns early when there is no
    // GameManager; a new caller must guarantee the same.
    const ConstructionManager& tuning = GameManager::instance->constructionManager;
    Random& random = engine().random();
    // Spreads the jump strength by a factor of 1.2 either way, so bundles launched together
    // separate: a setting of 6 gives 5 to 7.2.
    const float power =
        random.Range(tuning.moneyTransferJumpPower / 1.2f, tuning.moneyTransferJumpPower * 1.2f);
    const Vec3 angles{static_cast<float>(random.Range(-90, 90)),
                      static_cast<float>(random.Range(-90, 90)),
                      static_cast<float>(random.Range(-90, 90))};
    // Falls back to the site itself when no receive point is set.
    const Vec3 target = itemReceivePoint ? itemReceivePoint->position() : object().position();

    TweenManager& tweens = engine().tweens();
    tweens.Rotate(*bundle, angles, tuning.moneyTransferTime);
    // The callback holds a handle instead of a raw pointer, because the bundle may already be gone
    // when the jump ends, for example with its scene.
    Handle<SceneObject> copy = bundle;
    tweens.Jump(*bundle, target, power, tuning.moneyTransferJumpCount, tuning.moneyTransferTime)
        .OnComplete([copy] {
            SceneObject* o = copy.get();
            if (o) o->scene().Destroy(o);
        });
}

// Real time: the site finishes while the last bundles are still in the air,
// and not before the payments stop.
Routine Construction::CheckOnFinishRoutine() {
    float seconds = 0;
    // A flight time of 1 second gives a wait of 0.6. Without a GameManager the wait is zero.
    if (GameManager* gm = GameManager::instance.get())
        seconds = gm->constructionManager.moneyTransferTime * 0.6f;
    co_await WaitRealSeconds(seconds);
    CheckOnFinishConstruction(false);
}

// --- display -----------------------------------------------------------------

void Construction::Update() {
    Text* label = missingTxt.get();
    const GameManager* gm = GameManager::instance.get();
    if (!label || !gm) return;
    // Widened to 64 bits before subtracting, so the difference cannot overflow.
    const int64_t remaining =
        std::max<int64_t>(0, static_cast<int64_t>(constructionPrice) - constructionHaveItems);
    // What the player still lacks after spending everything in hand: price 500, 200 paid and 120
    // held gives 180. A locked site reports 0, which hides the label.
    const int64_t missing =
        unlocked ? std::max<int64_t>(0, remaining - gm->resourcesManager.moneyCount) : 0;
    // Runs each frame, so the text is rebuilt only when the number changes.
    if (missing == shownMissing_) return;
    shownMissing_ = missing;
    label->SetText("Need " + CalcUtils::FormatNumber(missing) + " more");
    label->object().SetActive(missing > 0);
}

float Construction::paidFraction() const {
    // A site without a price counts as fully paid, which also avoids dividing by zero.
    if (constructionPrice <= 0) return 1;
    return std::clamp(static_cast<float>(constructionHaveItems) / constructionPrice, 0.0f, 1.0f);
}

void Construction::UpdatePriceTxt() {
    TweenManager& tweens = engine().tweens();
    if (Text* label = priceTxt.get()) {
        // Shows the whole remaining price, regardless of what the player holds; the shortfall
        // label in Update subtracts that.
        const int64_t missing =
            std::max<int64_t>(0, static_cast<int64_t>(constructionPrice) - constructionHaveItems);
        label->SetText(CalcUtils::FormatNumber(missing));
    }
    if (Image* fill = priceFiller.get())
        tweens.Float(*fill, &fill->fillAmount, paidFraction(), 0.2f);
    if (Text* label = priceTxt.get()) {
        SceneObject& labelObject = label->object();
        // Payments can arrive faster than the punch ends; starting another only when none is
        // running keeps them from piling up on the label's scale.
        if (!tweens.IsTweening(labelObject, TweenProperty::Scale))
            tweens.PunchScale(labelObject, {0.25f, 0.25f, 0.25f}, 0.25f, 10, 1);
    }
}

// --- built -------------------------------------------------------------------

// The moment a site is built: a burst where it stands, a fanfare, a buzz and
// a banner naming it.
void Construction::CelebrateBuilt() {
    const Vec3 at = builtObject ? builtObject->position() : object().position();
    if (GameManager* gm = GameManager::instance.get()) {
        gm->audioManager.PlayIfListed("built");
        gm->hapticManager.PlayHapticIfListed("Success");
        // The effect is optional: a manager without this entry skips the burst, while sound and
        // banner still play.
        if (gm->VFX_Manager.Has("BuiltBurst")) gm->VFX_Manager.SpawnVfx("BuiltBurst", at);
    }
    if (UIController* ui = UIController::instance.get())
        if (InGamePanel* hud = ui->inGamePanel.get())
            hud->ShowBanner(islandName.empty() ? std::string("Built!") : islandName + " built!");
}

// Does nothing until the price is met, then swaps the site for its result. True means restoring
// from a save: the world is put in its built state without the celebration, camera work or player
// kick.
void Construction::CheckOnFinishConstruction(bool withSaveSystem) {
    if (constructionHaveItems < constructionPrice) return;

    SetActive(builtObject, true);
    SetActive(builtObjectScript, true);
    SetActive(builtObjectAreaSquare, false);
    SetActive(hologram, false);
    // Switches off the site's own object, yet this call carries on to its end.
    object().SetActive(false);
    for (const auto& o : unhideObjectsListAfterBuilt) SetActive(o, true);
    // Applied after the unhide list, so an object named in both ends up hidden.
    for (const auto& o : hideObjectsListAfterBuilt) SetActive(o, false);

    if (!withSaveSystem) {
        TweenManager& tweens = engine().tweens();
        if (makePunchOnBuilt && builtObject) {
            // A punch is an offset from the current scale, hence the subtraction: 1.3 gives 0.3,
            // and a setting that scales the motion down to 1 gives no punch.
            const float punch = Settings::MotionScaled(1.3f) - 1;
            tweens.PunchScale(*builtObject, {punch, punch, punch}, 0.5f, 10, 1);
        }
        CelebrateBuilt();
        OrbicamController* cams = OrbicamController::instance.get();
        if (makeCameraTransition && cams)
            cams->CameraTransitionToCommonCMHelper(commonCM_Trans.get(), cmTransitionSeconds);
        if (makeCameraShake && cams) {
            // Shakes the camera the player will be looking at: the shared one when a transition
            // has just been requested, otherwise the active one.
            VirtualCamera* shaker = makeCameraTransition
                                        ? cams->commonCameraHelper.virtualCam.get()
                                        : cams->activeCameraHelper.virtualCam.get();
            cams->StartShake(shaker, cameraShakeAmplitude, cmDelayOnShake);
        }
        PlayerController* player = PlayerController::instance.get();
        GameManager* gm = GameManager::instance.get();
        // Moves the player only when one stands closer to the new building than the configured
        // distance, and only if a kick position is set.
        if (kickPlayerOnBuilt && player && gm && builtObject && playerKickPosition &&
            Distance(builtObject->position(), player->object().position()) <
                gm->constructionManager.maxDistanceToKickPlayer)
            player->KickPlayer(playerKickPosition->position());
    }

    // From here on the calls also run on a restore, so analytics and the tutorial hear of a built
    // site each time it is loaded as well as when it is finished.
    if (TovriEventsManager* events = TovriEventsManager::instance.get()) {
        events->CustomEvent(islandName, TovriEventsManager::EventCategories::Iteration2_Islands);
        // Fetched again so the second call does not rely on the pointer from before the first one.
        if (TovriEventsManager* again = TovriEventsManager::instance.get())
            again->CallProgressionEvent(islandName, islandIndex);
    }
    // Matched by the exact island name, so renaming that island stops step 19 from being reported.
    // Step 0 is reported for every finished site, after step 19 where both apply.
    if (islandName == "Island 2")
        if (TutorialController* tutorial = TutorialController::instance.get())
            tutorial->OnCompleteTutorialStep(19);
    if (TutorialController* tutorial = TutorialController::instance.get())
        tutorial->OnCompleteTutorialStep(0);
}

}  // namespace tt
