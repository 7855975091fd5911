// The restore of a saved plot: the stage flags from the store, and for every
// stage begun the real model and the chosen design's restore copy shown. The
// copies' tiles and places then start and take themselves out of the lists
// when they were stored as built, so what stays listed is what remains.
#include <cstdint>

#include "core/save_system_manager.h"
#include "houses/building_controller.h"
#include "houses/tile.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"

namespace tt {
namespace {

// A handle that resolves to nothing is passed over, so the restore below can switch references the
// level left empty without checks of its own.
void SetActive(const Handle<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// The restore copy of design `index`, or null (reported) when the array has
// no such entry: the stage then stays as the level has it.
static SceneObject* RestoreCopy(const BuildingController& plot,
                                const std::vector<Handle<SceneObject>>& copies, int index,
                                const char* arrayName) {
    // A negative index, one past the end and an entry whose object is gone all end in the report:
    // with three copies, 2 is the last index that can succeed, while 3 and -1 give null.
    if (index >= 0 && static_cast<size_t>(index) < copies.size())
        if (SceneObject* copy = copies[static_cast<size_t>(index)].get()) return copy;
    BuildingController::ReportDataError(
        plot.object(), std::string(arrayName) + " has no restore copy for the stored design " +
                           std::to_string(index));
    return nullptr;
}

// The Tile of each child of `copy`, in child order, made buildable and hidden.
static void ListRestoredTiles(const BuildingController& plot, SceneObject& copy,
                              std::vector<Handle<Tile>>& tiles) {
    for (const auto& child : copy.children()) {
        Tile* tile = child->GetComponent<Tile>();
        if (!tile) {
            BuildingController::ReportDataError(*child, "a restore copy's child has no Tile");
            continue;
        }
        tiles.push_back(tile);
    }
    (void)plot;
    // The loop runs over the whole list, not only the children just added, so tiles listed before
    // the call are made buildable and hidden as well.
    for (const Handle<Tile>& handle : tiles) {
        Tile* tile = handle.get();
        if (!tile) continue;
        tile->isBuildable = true;
        // FindRenderer comes first because the next line hides whatever meshRender then names.
        tile->meshRender = tile->FindRenderer();
        SetActive(tile->meshRender, false);
    }
}

// Each flag hands its present value to LoadChecked as the fallback, so a stage never stored keeps
// what the field held. The flags are read before any object is switched, because the floor and
// wall steps also ask whether the next stage has begun. The design indexes and houseBuilt are used
// but not loaded here, so they must hold their stored values before the call.
void BuildingController::LoadTiles() {
    dirtDestroyed = SaveSystemManager::LoadChecked(SaveKey::HouseStageDone,
                                                   PlotKey("dirtDestroyed"), dirtDestroyed);
    floorBuilt =
        SaveSystemManager::LoadChecked(SaveKey::HouseStageDone, PlotKey("floorBuilt"), floorBuilt);
    wallBuilt =
        SaveSystemManager::LoadChecked(SaveKey::HouseStageDone, PlotKey("wallBuilt"), wallBuilt);
    furnitureBuilt = SaveSystemManager::LoadChecked(SaveKey::HouseStageDone,
                                                    PlotKey("furnitureBuilt"), furnitureBuilt);
    floorTilesBuilt = SaveSystemManager::LoadChecked(SaveKey::HouseStageDone,
                                                     PlotKey("floorTilesBuilt"), floorTilesBuilt);
    wallTilesBuilt = SaveSystemManager::LoadChecked(SaveKey::HouseStageDone,
                                                    PlotKey("wallTilesBuilt"), wallTilesBuilt);
    furnitureTilesBuilt = SaveSystemManager::LoadChecked(
        SaveKey::HouseStageDone, PlotKey("furnitureTilesBuilt"), furnitureTilesBuilt);
    dirtGone = SaveSystemManager::LoadChecked(SaveKey::DirtGone, DirtGoneKey(),
                                              static_cast<int32_t>(dirtGone));

    if (dirtDestroyed) SetActive(dirts, false);

    if (floorBuilt) {
        SetActive(floor, true);
        SetActive(floorDesign, false);
        if (SceneObject* copy =
                RestoreCopy(*this, fakeFloorsDe, archeuliFloorIndex, "fakeFloorsDe")) {
            fakeFloor = copy;
            copy->SetActive(true);
            ListRestoredTiles(*this, *copy, floorTiles);
        }
        // Floor finished but walls not begun: the floor's price label goes and the wall tiles can
        // be built. The wall copy is listed only when wallBuilt is set, so wallTiles here holds
        // what it held before the call.
        if (!wallBuilt && floorTilesBuilt) {
            if (Text* label = floorPriceTxt.get()) label->object().SetActive(false);
            for (const Handle<Tile>& t : wallTiles)
                if (Tile* tile = t.get()) tile->isBuildable = true;
        }
    }
    if (floorTilesBuilt && !wallBuilt) SetActive(wallPlot, true);

    if (wallBuilt) {
        SetActive(wall, true);
        SetActive(wallDesign, false);
        if (SceneObject* copy = RestoreCopy(*this, fakeWallsDe, archeuliWallIndex, "fakeWallsDe")) {
            fakeWalls = copy;
            copy->SetActive(true);
            ListRestoredTiles(*this, *copy, wallTiles);
        }
        if (!furnitureBuilt && wallTilesBuilt)
            if (Text* label = wallPriceTxt.get()) label->object().SetActive(false);
    }
    // Shown only between the two stages; once furnitureBuilt is true the branch below hides the
    // plot instead.
    if (wallTilesBuilt && !furnitureBuilt) SetActive(furniturePlot, true);

    if (furnitureBuilt) {
        if (SceneObject* copy =
                RestoreCopy(*this, fakeFurnituresDe, archeuliFurnitureIndex, "fakeFurnituresDe")) {
            fakeFurniture = copy;
            copy->SetActive(true);
            AppendFurniturePlaces(*copy);
        }
        SetActive(furniture, true);
        SetActive(furniturePlot, false);
        SetActive(furnitureDesign, false);
    }

    if (houseBuilt) {
        SetActive(rentArea, true);
        SetActive(nextSartul, true);
        SetActive(fakeHouse, true);
        // The finished house follows the wall design: index 1 takes fakeHouses[1], and an index
        // without an entry keeps the fakeHouse already set.
        if (archeuliWallIndex >= 0 && static_cast<size_t>(archeuliWallIndex) < fakeHouses.size())
            fakeHouse = fakeHouses[static_cast<size_t>(archeuliWallIndex)];
        if (SceneObject* house = fakeHouse.get()) {
            // CustomerController waits for an active fakeHouse, so this also lets customers come
            // to a restored house that is not yet rented.
            house->SetActive(true);
            TweenManager& tweens = engine().tweens();
            Handle<SceneObject> h = house;
            // The height goes to 1.2 in 0.1 seconds, then back to 1 in another 0.1. The callback
            // keeps a handle and asks for the current engine, because either may be gone when the
            // first tween ends.
            tweens.ScaleY(*house, 1.2f, 0.1f).SetEase(Ease::InCirc).OnComplete([h] {
                SceneObject* o = h.get();
                Engine* e = Engine::Current();
                if (o && e) e->tweens().ScaleY(*o, 1, 0.1f).SetEase(Ease::Linear);
            });
        }
        for (const auto& o : gasatishebi) SetActive(o, false);
    }
}

}  // namespace tt
