#include "houses/building_controller.h"

#include <algorithm>
#include <cstdint>

#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/design_panel.h"
#include "houses/tile.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "player/character_animations.h"
#include "player/player_controller.h"
#include "player/player_movement.h"
#include "sites/construction.h"

namespace tt {
namespace {

constexpr float kWallSink = 2;            // how far the walls go down while boxes come in
constexpr float kWallMoveSeconds = 0.5f;  // one move of the walls

void SetActive(const Handle<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

void CompleteTutorialStep(int step) {
    if (TutorialController* tutorial = TutorialController::instance.get())
        tutorial->OnCompleteTutorialStep(step);
}

size_t CartCount() {
    const PlayerController* player = PlayerController::instance.get();
    const Stacker* cart = player ? player->furnitureStacker.get() : nullptr;
    const SceneObject* items = cart ? cart->collector.get() : nullptr;
    return items ? items->childCount() : 0;
}

bool PlayerOnFloor() {
    const PlayerController* player = PlayerController::instance.get();
    const PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
    return movement && movement->IsOnFloor();
}

bool AllBuilt(const std::vector<Handle<Tile>>& tiles) {
    return std::all_of(tiles.begin(), tiles.end(), [](const Handle<Tile>& t) {
        // A tile that is gone can no longer be laid; it does not hold the stage back.
        const Tile* tile = t.get();
        return !tile || tile->isBuilt;
    });
}

// A stage finished in front of the player is heard and felt; one found done
// in the store at start is not.
void CelebrateStage(const char* soundName) {
    if (GameManager* gm = GameManager::instance.get()) {
        gm->audioManager.PlayIfListed(soundName);
        gm->hapticManager.PlayHapticIfListed("Success");
    }
}

// The tutorial steps of a plot's stages, in play order: those the stages
// complete, the fetching of wood between them, and the workshop's cart load.
constexpr int kStageSteps[] = {1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14};

}  // namespace

void BuildingController::Reflect(FieldVisitor& v) {
    Field(v, "dirtGone", dirtGone);
    Field(v, "buildParticle", buildParticle);
    Field(v, "floor", floor);
    Field(v, "wall", wall);
    Field(v, "furniture", furniture);
    Field(v, "buildStateObj", buildStateObj);
    Field(v, "floorPlot", floorPlot);
    Field(v, "wallPlot", wallPlot);
    Field(v, "furniturePlot", furniturePlot);
    Field(v, "defWallPos", defWallPos);
    Field(v, "wall_Hologram", wall_Hologram);
    Field(v, "dirts", dirts);
    Field(v, "meoreSaxli", meoreSaxli);
    Field(v, "grass3", grass3);
    Field(v, "archeuliFloorIndex", archeuliFloorIndex);
    Field(v, "archeuliWallIndex", archeuliWallIndex);
    Field(v, "archeuliFurnitureIndex", archeuliFurnitureIndex);
    Field(v, "fakeFloorsDe", fakeFloorsDe);
    Field(v, "fakeWallsDe", fakeWallsDe);
    Field(v, "fakeFurnituresDe", fakeFurnituresDe);
    Field(v, "fakeHouses", fakeHouses);
    Field(v, "fakeHouse", fakeHouse);
    Field(v, "gasatishebi", gasatishebi);
    Field(v, "chasartavebi", chasartavebi);
    Field(v, "rentArea", rentArea);
    Field(v, "dirtTiles", dirtTiles);
    Field(v, "floorTiles", floorTiles);
    Field(v, "wallTiles", wallTiles);
    ReflectFurnitureTiles(v);
    Field(v, "dirtDestroyed", dirtDestroyed);
    Field(v, "floorBuilt", floorBuilt);
    Field(v, "wallBuilt", wallBuilt);
    Field(v, "furnitureBuilt", furnitureBuilt);
    Field(v, "houseBuilt", houseBuilt);
    Field(v, "floorPrice", floorPrice);
    Field(v, "wallPrice", wallPrice);
    Field(v, "floorPriceTxt", floorPriceTxt);
    Field(v, "wallPriceTxt", wallPriceTxt);
    Field(v, "floorDesignPanel", floorDesignPanel);
    Field(v, "wallDesignPanel", wallDesignPanel);
    Field(v, "furnitureDesignPanel", furnitureDesignPanel);
    Field(v, "stacker", stacker);
    Field(v, "monthAsSeconds", monthAsSeconds);
    Field(v, "rentPrice", rentPrice);
    Field(v, "timerTime", timerTime);
    ReflectBlock(v);
    Field(v, "nextSartul", nextSartul);
    Field(v, "elevatorPoint", elevatorPoint);
    Field(v, "jumpDownTrigger", jumpDownTrigger);
    Field(v, "houseInPoint", houseInPoint);
    Field(v, "defFloorScale", defFloorScale);
    Field(v, "defWallScale", defWallScale);
    Field(v, "floorTilesBuilt", floorTilesBuilt);
    Field(v, "wallTilesBuilt", wallTilesBuilt);
    Field(v, "furnitureTilesBuilt", furnitureTilesBuilt);
    Field(v, "chosenCustomerForHouse", chosenCustomerForHouse);
    Field(v, "fakeFloor", fakeFloor);
    Field(v, "fakeWalls", fakeWalls);
    Field(v, "fakeFurniture", fakeFurniture);
    Field(v, "floorDesign", floorDesign);
    Field(v, "wallDesign", wallDesign);
    Field(v, "furnitureDesign", furnitureDesign);
    Field(v, "meoreSartul", meoreSartul);
    Field(v, "ertSartuliani", ertSartuliani);
    Field(v, "boloSartuli", boloSartuli);
    Field(v, "moneyGetRoutineFinished", moneyGetRoutineFinished);
}

// --- keys ----------------------------------------------------------------------

int BuildingController::ConstructionId() const {
    const SceneObject* f = floor.get();
    const SceneObject* first = f ? f->child(0) : nullptr;
    const Construction* site = first ? first->GetComponent<Construction>() : nullptr;
    return site ? site->constructionId : 0;
}

JoinedKey BuildingController::PlotKey(std::string_view word) const {
    return JoinedKey({object().name(), word}, ConstructionId());
}

JoinedKey BuildingController::DirtGoneKey() const {
    return JoinedKey({"dirtGone", object().name()});
}

JoinedKey BuildingController::DesignKey(std::string_view field) const {
    return JoinedKey({object().name(), field});
}

void BuildingController::SaveFlag(std::string_view word, bool value) const {
    SaveSystemManager::SaveField(PlotKey(word), value);
}

void BuildingController::ReportDataError(const SceneObject& where, std::string_view what) {
    log::Error("level data: " + where.path() + ": " + std::string(what));
}

// --- start-up ------------------------------------------------------------------

void BuildingController::Start() {
    ReportMissingReferences();
    StartRoutine(StartUpRoutine());
}

void BuildingController::ReportMissingReferences() const {
    const SceneObject& self = object();
    const SceneObject* f = floor.get();
    if (!f)
        ReportDataError(self, "BuildingController has no floor; its save keys end in 0");
    else if (!f->child(0) || !f->child(0)->GetComponent<Construction>())
        ReportDataError(*f,
                        "the floor's first child carries no Construction; the plot's save "
                        "keys end in 0");
    if (!floorDesignPanel) ReportDataError(self, "BuildingController has no floorDesignPanel");
    if (!wallDesignPanel) ReportDataError(self, "BuildingController has no wallDesignPanel");
    if (!furnitureDesignPanel)
        ReportDataError(self, "BuildingController has no furnitureDesignPanel");
}

Routine BuildingController::StartUpRoutine() {
    houseBuilt =
        SaveSystemManager::LoadChecked(SaveKey::HouseStageDone, PlotKey("houseBuilt"), houseBuilt);
    chosenCustomerForHouse = SaveSystemManager::LoadChecked(
        SaveKey::HouseStageDone, PlotKey("chosenCustomerForHouse"), chosenCustomerForHouse);
    rentPrice = SaveSystemManager::LoadChecked(SaveKey::RentPrice, PlotKey("Rent Price"),
                                               static_cast<int32_t>(rentPrice));

    archeuliFloorIndex =
        SaveSystemManager::LoadChecked(SaveKey::DesignIndex, DesignKey("archeuliFloorIndex"),
                                       static_cast<int32_t>(archeuliFloorIndex));
    archeuliWallIndex =
        SaveSystemManager::LoadChecked(SaveKey::DesignIndex, DesignKey("archeuliWallIndex"),
                                       static_cast<int32_t>(archeuliWallIndex));
    archeuliFurnitureIndex =
        SaveSystemManager::LoadChecked(SaveKey::DesignIndex, DesignKey("archeuliFurnitureIndex"),
                                       static_cast<int32_t>(archeuliFurnitureIndex));
    // The panels may start after the plot; what they load is the same.
    if (DesignPanel* p = floorDesignPanel.get()) p->LoadChosenFlags();
    if (DesignPanel* p = wallDesignPanel.get()) p->LoadChosenFlags();
    if (DesignPanel* p = furnitureDesignPanel.get()) p->LoadChosenFlags();

    RestoreBlockFloorCount();

    if (!houseBuilt) {
        StartRoutine(FloorTileBuildChecker());
        StartRoutine(FloorTileBuildCheckerVol2());
        StartRoutine(WallTileBuildChecker());
        StartRoutine(WallTileBuildCheckerVol2());
        StartRoutine(FurnitureTileBuildChecker());
        StartRoutine(FurnitureTileBuildCheckerVol2());
        StartRoutine(DirtTileBuildChecker());
        MakeCurrentStoreyOfBlock();
    }
    StartRoutine(HouseFinishedChecker());
    StartRoutine(CustomerRentRoutine());

    if (SceneObject* w = wall.get()) defWallPos = w->position();
    if (Text* label = floorPriceTxt.get()) defFloorScale = label->object().localScale();
    if (Text* label = wallPriceTxt.get()) defWallScale = label->object().localScale();

    // Every tile, place and panel of the level has started by the end of the
    // third frame; the restore builds on what they loaded.
    co_await EndOfFrame();
    co_await EndOfFrame();
    co_await EndOfFrame();
    LoadTiles();
    tilesLoaded_ = true;
    UpdatePriceText();
}

// --- stage routines ------------------------------------------------------------------

bool BuildingController::IsBuildableDirts(const std::vector<Handle<Tile>>& /*tiles*/) const {
    // At least: a count restored from a level with fewer dirt tiles than
    // before must not keep the plot in the dirt stage for ever.
    return dirtGone >= static_cast<int>(dirtTiles.size());
}

bool BuildingController::IsBuildableFloors(const std::vector<Handle<Tile>>& tiles) const {
    return AllBuilt(tiles);
}

bool BuildingController::IsBuildableWalls(const std::vector<Handle<Tile>>& tiles) const {
    return AllBuilt(tiles);
}

Routine BuildingController::DirtTileBuildChecker() {
    co_await WaitUntil([this] { return IsBuildableDirts(dirtTiles) || dirtDestroyed; });
    // The first tests come before the restore: what the store holds decides
    // whether this is the dig just finished or a plot dug long ago, which
    // must not get its building area back after the furniture choice.
    const bool dugBefore = SaveSystemManager::LoadChecked(SaveKey::HouseStageDone,
                                                          PlotKey("dirtDestroyed"), dirtDestroyed);
    const bool furnitureChosen = SaveSystemManager::LoadChecked(
        SaveKey::HouseStageDone, PlotKey("furnitureBuilt"), furnitureBuilt);
    SetActive(dirts, false);
    if (!furnitureChosen) SetActive(buildStateObj, true);
    CompleteTutorialStep(1);
    if (!dugBefore) CelebrateStage("stage");
    if (!dugBefore) {
        if (PlayerController* player = PlayerController::instance.get()) {
            SetActive(player->drill, false);
            if (CharacterAnimations* anim = player->playerAnimations.get()) anim->GoIdle();
        }
    }
    co_await WaitSeconds(0.5f);
    dirtDestroyed = true;
    const bool floorChosen =
        SaveSystemManager::LoadChecked(SaveKey::HouseStageDone, PlotKey("floorBuilt"), floorBuilt);
    SetActive(floorPlot, !floorChosen);
    SaveFlag("dirtDestroyed", true);
}

Routine BuildingController::FloorTileBuildChecker() {
    co_await WaitUntil([this] {
        const DesignPanel* panel = floorDesignPanel.get();
        return panel && panel->designChosenFloor && !floorTilesBuilt;
    });
    SetActive(fakeFloor, false);
    floorBuilt = true;
    SaveFlag("floorBuilt", true);
    CompleteTutorialStep(3);
}

Routine BuildingController::FloorTileBuildCheckerVol2() {
    co_await WaitUntil([this] { return !floorTiles.empty(); });
    co_await WaitUntil([this] { return IsBuildableWalls(floorTiles); });
    if (!SaveSystemManager::LoadChecked(SaveKey::HouseStageDone, PlotKey("floorTilesBuilt"), false))
        CelebrateStage("stage");
    floorTilesBuilt = true;
    SetActive(wallPlot, true);
    SaveFlag("floorTilesBuilt", true);
    CompleteTutorialStep(5);
}

Routine BuildingController::WallTileBuildChecker() {
    co_await WaitUntil([this] {
        const DesignPanel* panel = wallDesignPanel.get();
        return panel && panel->designChosenWall && !wallTilesBuilt;
    });
    wallBuilt = true;
    SaveFlag("wallBuilt", true);
    CompleteTutorialStep(7);
}

Routine BuildingController::WallTileBuildCheckerVol2() {
    co_await WaitUntil([this] { return !wallTiles.empty(); });
    co_await WaitUntil([this] { return IsBuildableWalls(wallTiles); });
    if (!SaveSystemManager::LoadChecked(SaveKey::HouseStageDone, PlotKey("wallTilesBuilt"), false))
        CelebrateStage("stage");
    wallTilesBuilt = true;
    SetActive(furniturePlot, true);
    SaveFlag("wallTilesBuilt", true);
    CompleteTutorialStep(9);
}

Routine BuildingController::FurnitureTileBuildChecker() {
    co_await WaitUntil([this] {
        const DesignPanel* panel = furnitureDesignPanel.get();
        return panel && panel->designChosenFurniture && wallTilesBuilt;
    });
    if (PlayerController* player = PlayerController::instance.get())
        SetActive(player->hammer, false);
    furnitureBuilt = true;
    SaveFlag("furnitureBuilt", true);
    SetActive(buildStateObj, false);
    CompleteTutorialStep(11);
}

Routine BuildingController::FurnitureTileBuildCheckerVol2() {
    co_await WaitUntil([this] { return !furnitureTiles.empty(); });
    co_await WaitUntil([this] { return IsBuildableFurnitures(furnitureTiles); });
    CelebrateStage("houseDone");  // the routine runs only for a house not yet finished
    furnitureTilesBuilt = true;
    SaveFlag("furnitureTilesBuilt", true);
    houseBuilt = true;
    SaveFlag("houseBuilt", true);
    if (GameController* gc = GameController::instance.get()) {
        gc->houseIndex += 1;
        SaveSystemManager::SaveField("houseIndex", static_cast<int32_t>(gc->houseIndex));
    }
    CompleteTutorialStep(14);
    TutorialController* tutorial = TutorialController::instance.get();
    if (tutorial && (tutorial->activeTutorialIndex == 17 || tutorial->activeTutorialIndex == 19)) {
        if (GameController* gc = GameController::instance.get())
            for (const auto& indicator : gc->indicators) SetActive(indicator, true);
        // Between two steps there may be no active point; its objects are then skipped.
        if (TutorialPoint* point = tutorial->activeTutorialPoint.get()) {
            point->object().SetActive(true);
            SetActive(point->tutorialView, true);
        }
    }
}

// --- labels and walls ------------------------------------------------------------------

void BuildingController::UpdatePriceText() {
    const int floorsLeft = static_cast<int>(floorTiles.size());
    const int wallsLeft = static_cast<int>(wallTiles.size());
    Text* floorLabel = floorPriceTxt.get();
    Text* wallLabel = wallPriceTxt.get();
    if (floorLabel) floorLabel->SetText(std::to_string(floorsLeft));
    if (wallLabel) wallLabel->SetText(std::to_string(wallsLeft));
    if (floorLabel)
        GameController::CircScaleTween(floorLabel->object(), defFloorScale, 0.8f, Ease::InCirc);
    if (wallLabel)
        GameController::CircScaleTween(wallLabel->object(), defWallScale, 0.8f, Ease::InCirc);
    floorPrice = floorsLeft - 1;
    wallPrice = wallsLeft - 1;
    if (floorLabel) floorLabel->object().SetActive(floorsLeft > 0);
    if (wallLabel) wallLabel->object().SetActive(wallPrice >= 0);
}

void BuildingController::Update() {
    CatchUpTutorial();
    SceneObject* w = wall.get();
    if (!w || !furnitureBuilt || furnitureTilesBuilt || houseBuilt || CartCount() == 0) return;
    const float target = PlayerOnFloor() ? defWallPos.y - kWallSink : defWallPos.y;
    // One move per change of direction: the walls glide instead of being
    // restarted from where they are in every frame.
    if (wallMoving_ && target == wallTargetY_) return;
    wallMoving_ = true;
    wallTargetY_ = target;
    const Vec3 at = w->position();
    engine().tweens().Move(*w, {at.x, target, at.z}, kWallMoveSeconds).SetEase(Ease::Linear);
}

void BuildingController::OpenDesignChoosePanel(DesignPanel* designPanel) {
    if (designPanel) designPanel->ShowDesignPanel();
}

// --- tutorial --------------------------------------------------------------------------

bool BuildingController::TutorialGoalHolds(int step) const {
    const GameManager* gm = GameManager::instance.get();
    const bool carryingWood =
        gm && std::any_of(gm->resourcesManager.woodResources.begin(),
                          gm->resourcesManager.woodResources.end(),
                          [](const Handle<SceneObject>& h) { return bool(h); });
    switch (step) {
        case 1:
            return dirtDestroyed;
        case 3:
            return floorBuilt;
        // Fetching wood for the tiles: done once some is carried, or once the
        // tiles it was for are laid (walls of bricks need none).
        case 4:
            return floorBuilt && (carryingWood || floorTilesBuilt);
        case 5:
            return floorTilesBuilt;
        case 7:
            return wallBuilt;
        case 8:
            return wallBuilt && (carryingWood || wallTilesBuilt);
        case 9:
            return wallTilesBuilt;
        case 11:
            return furnitureBuilt;
        // A full cart made and taken: every furniture place of this house is
        // filled. The workshop counts its boxes afresh at every start, so a
        // restart between two boxes would leave these steps to the next house.
        case 12:
        case 13:
        case 14:
            return furnitureTilesBuilt;
        default:
            return false;
    }
}

// A stage routine reports its step once, when the stage is done. A step that
// becomes active later (the player dug before the first site was paid, or the
// game was closed between a stage and its report) would wait for a report
// that never comes again; it completes as soon as it is active instead.
void BuildingController::CatchUpTutorial() {
    TutorialController* tutorial = TutorialController::instance.get();
    if (!tutorial || !tilesLoaded_) return;
    const TutorialPoint* point = tutorial->activeTutorialPoint.get();
    const int step = tutorial->activeTutorialIndex;
    if (!point || point->tutorialPointIndex != step) return;
    if (std::find(std::begin(kStageSteps), std::end(kStageSteps), step) == std::end(kStageSteps))
        return;
    if (TutorialGoalHolds(step)) tutorial->OnCompleteTutorialStep(step);
}

// --- blocks ------------------------------------------------------------------------------
}  // namespace tt
