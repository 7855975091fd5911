// A construction site: a square on the ground with a floating price box.
// While a carrier stands on it the game controller's money stream pays it;
// once its price is in, it turns into what it guards (a built object shown,
// lists shown and hidden, an optional punch, camera shot, shake and push of
// the player) and reports to analytics and the tutorial. It may be locked
// behind a level number. The paid amount and the unlock flag are saved, so a
// half-paid site keeps its payment and a paid one starts built.
//
// Save keys start with the name of the site's parent: parent + "constructionHaveItems"
// + constructionId and parent + "unlocked". When several sites share one
// parent, the unlock key also ends in the constructionId, so one site's unlock
// does not open its siblings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/money_receiver.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"
#include "player/construction_entry.h"

namespace tt {

class Construction : public ComponentOf<Construction>,
                     public MoneyReceiver,
                     public ConstructionEntry {
public:
    TT_COMPONENT(Construction);

    std::string islandName;  // reported when built; "Island 2" also completes tutorial step 19
    int islandIndex = 0;     // reported with the progression event
    int constructionId = 0;  // tells apart sites under one parent; part of the save keys
    bool makePunchOnBuilt = true;
    bool makeCameraShake = false;
    bool makeCameraTransition = false;
    Handle<SceneObject> itemReceivePoint;  // where the money bundles land
    Handle<SceneObject> commonCM_Trans;    // the place the camera shows when built
    float cmTransitionSeconds = 2;         // how long that shot is held
    float cmDelayOnShake = 0;              // game seconds before the shake
    float cameraShakeAmplitude = 1;
    Handle<SceneObject> builtObjectAreaSquare;  // the ground square; hidden when built
    Handle<SceneObject> builtObjectScript;      // shown when built
    Handle<SceneObject> builtObject;            // the built thing; hidden until built
    Handle<SceneObject> hologram;               // preview shown while a carrier stands here
    std::vector<Handle<SceneObject>> unhideObjectsListAfterBuilt;
    std::vector<Handle<SceneObject>> hideObjectsListAfterBuilt;
    bool kickPlayerOnBuilt = false;          // push the player aside when built nearby
    Handle<SceneObject> playerKickPosition;  // where the player is pushed to
    Handle<SceneObject> UIBox;               // the floating price box
    Vec3 UIBoxLocalScale = Vec3::One();      // the price box's scale, taken at start
    Handle<SceneObject> priceBoxObj;         // shown while unlocked
    Handle<SceneObject> lockBoxObj;          // shown while locked
    Handle<Image> priceFiller;               // fraction paid
    int constructionPrice = 100;             // full price, in money
    int constructionHaveItems = 0;           // money received so far; saved
    Handle<Text> priceTxt;                   // money still missing
    Handle<Text> missingTxt;   // "Need 40 more" while the player cannot pay the rest; hidden else
    bool needsUnlock = false;  // starts locked
    bool unlocked = false;     // accepts money; saved
    int unlockLevelIndex = 0;  // level number needed; shown on unlockTxt
    Handle<Text> unlockTxt;    // "Lvl. " + unlockLevelIndex
    RoutineHandle checkOnFinishHandle;  // the pending completion check

    void Start() override;
    void Update() override;  // keeps missingTxt with the ledger
    void Reflect(FieldVisitor& v) override;

    // A carrier entered or left the site's "Construction" volume.
    void OnEnterConstruction() override;
    void OnExitConstruction() override;
    // One transfer of the money stream: takes at most `value` money, no more
    // than the site still needs and the ledger holds, and flies bundles from
    // the active carrier to itemReceivePoint. A locked or paid site takes nothing.
    void AddMoneyToConstruction(int value, Vec3 moneySpawnPoint) override;

    void CheckSaves();     // the paid amount from the store
    void CheckOnUnlock();  // unlocks when the stored level allows it
    // Turns a fully paid site into its built state. `withSaveSystem`: restored
    // at start, without punch, camera, shake or push.
    void CheckOnFinishConstruction(bool withSaveSystem);
    void UpdatePriceTxt();  // remaining price, fill, label punch
    void ScaleUpUiBox();
    void ScaleDownUiBox();

    // parent + "constructionHaveItems" + constructionId; valid until the next call
    const std::string& HaveItemsKey() const;
    std::string UnlockedKey() const;  // parent + "unlocked" (+ constructionId with siblings)
    float paidFraction() const;       // 0..1; a site with no price counts as paid in full

private:
    Routine CheckOnFinishRoutine();
    void CelebrateBuilt();
    void LaunchMoneyBundle(SceneObject& bundleTemplate, Vec3 start);
    Vec3 BundleStart(Vec3 moneySpawnPoint) const;  // 1.5 above the active carrier
    std::string ParentName() const;
    bool SharesParentWithAnotherSite() const;

    int64_t shownMissing_ = -1;         // what missingTxt says now; -1: not set yet
    mutable std::string haveItemsKey_;  // built again at every payment, in the same storage
};

}  // namespace tt
