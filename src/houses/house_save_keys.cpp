/*
 * Collects the save keys of plots, tiles and furniture places and finds those claimed by two
 * different things. Each key goes into a KeyTable with an identity, and a clash is recorded when a
 * key returns with another identity. FindCollidingHouseKeys only gathers the clashes;
 * ReportCollidingHouseKeys logs them.
 */
#include "houses/house_save_keys.h"

#include <map>

#include "carrying/item_receiver.h"
#include "houses/building_controller.h"
#include "houses/tile.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

// These words and the design fields below are listed by hand. A new saved plot field is checked
// only once its word is added here.
constexpr const char* kPlotWords[] = {
    "dirtDestroyed",          "floorBuilt",     "wallBuilt",           "furnitureBuilt",
    "floorTilesBuilt",        "wallTilesBuilt", "furnitureTilesBuilt", "houseBuilt",
    "chosenCustomerForHouse", "Rent Price",     "Floor Count"};
constexpr const char* kDesignFields[] = {"archeuliFloorIndex",     "archeuliWallIndex",
                                         "archeuliFurnitureIndex", "designChosenFloor",
                                         "designChosenWall",       "designChosenFurniture"};
// Keys of the rest of the game that a joined name could spell.
constexpr const char* kFixedKeys[] = {"moneyCount",        "houseIndex",     "activeTutorialIndex",
                                      "ceoTaskIndex",      "hapticsEnabled", "unlockLevelIndex",
                                      "MoneyCountExchange"};

struct Owner {
    std::string identity;  // the same thing under two objects has one identity
    std::string where;     // shown in the message
};

// The first owner of a key stays in the table and later ones are compared with it. Three different
// owners of one key thus give two clashes, both naming the first.
class KeyTable {
public:
    void Add(std::string_view key, Owner owner) {
        auto [it, added] = keys_.emplace(std::string(key), owner);
        if (added || it->second.identity == owner.identity) return;
        clashes_.push_back({std::string(key), it->second.where, owner.where});
    }
    // Moves the list out, so it is meant to be called once, after the last Add.
    std::vector<SaveKeyClash> Take() { return std::move(clashes_); }

private:
    std::map<std::string, Owner> keys_;
    std::vector<SaveKeyClash> clashes_;
};

}  // namespace

std::vector<SaveKeyClash> FindCollidingHouseKeys(const Scene& scene) {
    KeyTable table;
    // The game's own keys go in first, so a clash with one of them names the game as the first
    // writer.
    for (const char* key : kFixedKeys) table.Add(key, {std::string("game:") + key, "the game"});

    std::vector<BuildingController*> plots;
    std::vector<Tile*> tiles;
    std::vector<ItemReceiver*> places;
    for (const auto& root : scene.roots()) {
        root->GetComponentsInChildren(plots, true);
        root->GetComponentsInChildren(tiles, true);
        root->GetComponentsInChildren(places, true);
    }
    // Identities use the plot's path while the keys come from the plot's own methods, so two plots
    // at different paths that build the same key are told apart and reported.
    for (const BuildingController* plot : plots) {
        const std::string path = plot->object().path();
        const std::string name = plot->object().name();
        for (const char* word : kPlotWords)
            table.Add(plot->PlotKey(word),
                      {"plot:" + path + ":" + word, "plot " + path + " (" + word + ")"});
        table.Add(plot->DirtGoneKey(),
                  {"plot:" + path + ":dirtGone", "plot " + path + " (dirtGone)"});
        for (const char* field : kDesignFields)
            table.Add(plot->DesignKey(field),
                      {"plot:" + path + ":" + field, "plot " + path + " (" + field + ")"});
    }
    for (const Tile* tile : tiles) {
        const BuildingController* plot = tile->ownerBuilding.get();
        // A dirt tile may lack an ownerBuilding and is then looked up through its parents. Tiles
        // still without a plot, and holograms, add no key.
        if (!plot && tile->tileType == Tile::TileType::Dirt) plot = tile->OwnerThreeLevelsUp();
        if (!plot || tile->isHologram) continue;
        const std::string plotPath = plot->object().path();
        // Built from the plot's path and the tile's name, not the tile's own path. That lets a
        // tile and its copy elsewhere in the scene match, and also makes two tiles of one name
        // under one plot count as one.
        const std::string identity = plotPath + ":" + tile->object().name();
        const std::string where = "tile " + tile->object().path();
        // The order of the names tells digging from laying: plot "A1" and tile "B2" give "A1B2"
        // for dirt and "B2A1" otherwise. Joined names can also meet by accident, as plot "A" with
        // tile "11" and plot "A1" with tile "1" both spell "A11".
        if (tile->tileType == Tile::TileType::Dirt)
            table.Add(plot->object().name() + tile->object().name(),
                      {"dug:" + identity, where + " (dug)"});
        else
            table.Add(tile->object().name() + plot->object().name(),
                      {"laid:" + identity, where + " (laid)"});
    }
    for (const ItemReceiver* place : places) {
        const SceneObject* house = place->ownerHouse.get();
        // Without an owner house the path part is empty, so such places are told apart by name
        // alone.
        const std::string identity =
            (house ? house->path() : std::string()) + ":" + place->object().name();
        table.Add(place->saveKey(),
                  {"filled:" + identity, "furniture place " + place->object().path()});
    }
    return table.Take();
}

void ReportCollidingHouseKeys(const Scene& scene) {
    for (const SaveKeyClash& clash : FindCollidingHouseKeys(scene))
        log::Error("level data: save key \"" + clash.key + "\" is written by " + clash.first +
                   " and by " + clash.second + "; rename one of them");
}

}  // namespace tt
