// A house plot: a patch of ground on which a house is built in fixed stages
// (dirt dug away, floor design chosen and its tiles laid, the same for the
// walls, furniture design chosen and its places filled) and which is then
// rented out. Each stage is watched by a routine of its own that waits for its
// condition, records the stage, saves it and reports its tutorial step. A plot
// may be one storey of a block (korpusi).
//
// Save keys: "plot keys" are the plot's name + a word + the constructionId of
// the Construction on the first child of `floor` ("House1floorBuilt3").
// "dirtGone" + plot name holds dirtGone; the six design values sit under the
// plot name + the field's name (DesignKey).
//
// Where the work lives: the stage routines, the labels and the wall sinking
// in building_controller.cpp; the restore of a saved plot in
// building_controller_restore.cpp; the finished house in
// building_controller_completion.cpp; the rent in building_controller_rent.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "carrying/furniture_place_owner.h"
#include "core/joined_key.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class DesignPanel;
class ItemReceiver;
class KorpusController;
class Stacker;
class Text;
class Tile;

class BuildingController : public ComponentOf<BuildingController>, public FurniturePlaceOwner {
public:
    TT_COMPONENT(BuildingController);

    int dirtGone = 0;                   // dirt tiles dug away; saved by the tiles
    Handle<SceneObject> buildParticle;  // template made where a tile lands
    Handle<SceneObject> floor;          // the real floor; its first child carries the Construction
    Handle<SceneObject> wall;           // the real walls; sink while boxes come in
    Handle<SceneObject> furniture;      // the real furniture
    Handle<SceneObject>
        buildStateObj;              // the building area, from the dug plot to the furniture choice
    Handle<SceneObject> floorPlot;  // where the floor design is chosen
    Handle<SceneObject> wallPlot;   // where the wall design is chosen
    Handle<SceneObject> furniturePlot;  // where the furniture design is chosen
    Vec3 defWallPos;                    // world position of `wall` at start-up
    Handle<SceneObject> wall_Hologram;  // its child at a wall tile's sibling index is its hologram
    Handle<SceneObject> dirts;          // holds the dirt tiles
    Handle<SceneObject> meoreSaxli;     // a second house shown when this one is finished, or none
    Handle<SceneObject> grass3;         // hidden when meoreSaxli is shown
    int archeuliFloorIndex = 0;         // chosen floor design; saved by the design buttons
    int archeuliWallIndex = 0;          // chosen wall design
    int archeuliFurnitureIndex = 0;     // chosen furniture design
    std::vector<Handle<SceneObject>> fakeFloorsDe;      // per floor design, its restore copy
    std::vector<Handle<SceneObject>> fakeWallsDe;       // per wall design, its restore copy
    std::vector<Handle<SceneObject>> fakeFurnituresDe;  // per furniture design, its restore copy
    std::vector<Handle<SceneObject>> fakeHouses;        // per wall design, the finished house
    Handle<SceneObject> fakeHouse;                      // the finished house shown now
    std::vector<Handle<SceneObject>> gasatishebi;       // switched off when finished
    std::vector<Handle<SceneObject>> chasartavebi;      // switched on when finished
    Handle<SceneObject> rentArea;         // second child carries the rent pick-up's sphere; or none
    std::vector<Handle<Tile>> dirtTiles;  // every dirt tile, dug or not
    std::vector<Handle<Tile>> floorTiles;              // floor tiles still to be laid
    std::vector<Handle<Tile>> wallTiles;               // wall tiles still to be laid
    std::vector<Handle<ItemReceiver>> furnitureTiles;  // furniture places still to be filled
    bool dirtDestroyed = false;                        // dirt stage done
    bool floorBuilt = false;                           // floor design chosen
    bool wallBuilt = false;                            // wall design chosen
    bool furnitureBuilt = false;                       // furniture design chosen
    bool houseBuilt = false;                           // whole house finished
    int floorPrice = -1;                               // floor tiles still to lay, minus one
    int wallPrice = -1;                                // wall tiles still to lay, minus one
    Handle<Text> floorPriceTxt;                        // floor tiles still to lay
    Handle<Text> wallPriceTxt;                         // wall tiles still to lay
    Handle<DesignPanel> floorDesignPanel;
    Handle<DesignPanel> wallDesignPanel;
    Handle<DesignPanel> furnitureDesignPanel;
    Handle<Stacker> stacker;              // the rent money stack
    int monthAsSeconds = 30;              // game seconds of one rent period
    int rentPrice = 0;                    // money per rent bundle; 0: not rented
    int timerTime = 0;                    // seconds left in the rent period
    Handle<KorpusController> korpusi;     // the block this plot is a storey of, or none
    Handle<SceneObject> nextSartul;       // the next storey's plot, or none
    Handle<SceneObject> elevatorPoint;    // where the elevator lands on this storey
    Handle<SceneObject> jumpDownTrigger;  // this storey's jump-down pad, or none
    Handle<SceneObject> houseInPoint;     // where a tenant walks in
    Vec3 defFloorScale = Vec3::One();     // floorPriceTxt's scale at start-up
    Vec3 defWallScale = Vec3::One();      // wallPriceTxt's scale at start-up
    bool floorTilesBuilt = false;         // every floor tile laid
    bool wallTilesBuilt = false;          // every wall tile laid
    bool furnitureTilesBuilt = false;     // every furniture place filled
    bool chosenCustomerForHouse = false;  // a tenant has been chosen
    Handle<SceneObject> fakeFloor;        // floor model shown in place of the real one
    Handle<SceneObject> fakeWalls;        // wall model shown in place of the real one
    Handle<SceneObject> fakeFurniture;    // furniture model shown in place of the real one
    Handle<SceneObject> floorDesign;      // the floor design chooser
    Handle<SceneObject> wallDesign;       // the wall design chooser
    Handle<SceneObject> furnitureDesign;  // the furniture design chooser
    bool meoreSartul = false;             // finishing this house opens the second island
    bool ertSartuliani = true;            // a house of one storey
    bool boloSartuli = false;             // the last storey of its block
    bool moneyGetRoutineFinished = true;  // no rent pick-up is running

    void Start() override;   // the start-up routine
    void Update() override;  // the walls sink while boxes are carried on the floor
    void Reflect(FieldVisitor& v) override;

    void OpenDesignChoosePanel(DesignPanel* designPanel);  // bound to the pads' action lists
    void UpdatePriceText();                                // the remaining-tile labels

    // Stage tests. The tile lists hold only tiles still to be laid, so an
    // empty list passes.
    bool IsBuildableFloors(const std::vector<Handle<Tile>>& tiles) const;
    bool IsBuildableWalls(const std::vector<Handle<Tile>>& tiles) const;
    bool IsBuildableFurnitures(const std::vector<Handle<ItemReceiver>>& tiles) const;
    // Every dirt tile dug: dirtGone has reached the number of dirt tiles.
    bool IsBuildableDirts(const std::vector<Handle<Tile>>& tiles) const;

    // Appends the ItemReceiver of each child of `parent` (a furniture design or
    // its restore copy) to furnitureTiles, in child order.
    void AppendFurniturePlaces(SceneObject& parent);

    // A furniture place was filled or restored: off the list, labels refreshed.
    void OnFurniturePlaceFilled(ItemReceiver& place) override;

    // Restore of a saved plot; once, at the end of the start-up's third frame.
    void LoadTiles();

    // Rent (see building_controller_rent.cpp).
    void SpawnMoney();        // one rent bundle onto the stack
    void StartMoneyPickUp();  // bound to the rent area's pad
    int rentBundles() const;  // bundles waiting on the rent stack

    // Keys.
    JoinedKey PlotKey(std::string_view word) const;     // name + word + constructionId
    JoinedKey DirtGoneKey() const;                      // "dirtGone" + name
    JoinedKey DesignKey(std::string_view field) const;  // name + field ("archeuliFloorIndex")
    int ConstructionId() const;  // of the Construction on floor's first child; 0 without one

    // The plot this tile, place or design belongs to, for data-error messages.
    static void ReportDataError(const SceneObject& where, std::string_view what);

private:
    Routine StartUpRoutine();
    Routine DirtTileBuildChecker();
    Routine FloorTileBuildChecker();
    Routine FloorTileBuildCheckerVol2();
    Routine WallTileBuildChecker();
    Routine WallTileBuildCheckerVol2();
    Routine FurnitureTileBuildChecker();
    Routine FurnitureTileBuildCheckerVol2();
    Routine HouseFinishedChecker();                    // building_controller_completion.cpp
    Routine CustomerRentRoutine();                     // building_controller_rent.cpp
    Routine StartRentSpawning();                       // the endless rent clock
    Routine GetMoneyByDelayRoutine();                  // one pick-up run
    Routine SettleBundle(Handle<SceneObject> bundle);  // a new bundle's jump onto the stack
    void RestoreRentPile();  // the bundles left uncollected in the last run
    void SaveRentPile() const;
    void SendBundleToPlayer(SceneObject& bundle, SceneObject& player);

    void SaveFlag(std::string_view word, bool value) const;
    void ReportMissingReferences() const;
    void RestoreBlockFloorCount();    // start-up: the block's floorCount from this storey's key
    void MakeCurrentStoreyOfBlock();  // start-up of an unfinished storey
    void ReflectBlock(FieldVisitor& v);
    void ReflectFurnitureTiles(FieldVisitor& v);
    void CatchUpTutorial();  // a step whose goal already holds completes at once
    bool TutorialGoalHolds(int step) const;

    float wallTargetY_ = 0;        // height of the last wall move started
    bool wallMoving_ = false;      // a wall move has been started
    bool tilesLoaded_ = false;     // the restore has run
    int rentBundlesInFlight_ = 0;  // collected bundles whose money is not yet in
    bool warnedNoPad_ = false;     // the rent area's missing pad has been reported
    // The rent pile's key, made at its first save: a string each bundle would
    // be heap traffic for every rent period of a long game.
    mutable std::string rentPileKey_;
};

}  // namespace tt
