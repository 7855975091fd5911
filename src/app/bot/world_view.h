// What the autopilot sees of the running game, the way a player sees the
// screen: where the places are that it walks to, and the numbers it could read
// off the HUD and the price boxes (money, what is on the back, the money pile,
// what each site and upgrade still costs). It never changes anything.
//
// The places are found once per level (and again every few seconds, since
// sites are built and buildings appear) by what their pads and components do,
// not by their names, so any level laid out with the game's components works.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/physics/collision_shapes.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
class Engine;
class SceneObject;
class Construction;
class ExchangeBuilding;
class ResourceSpawnerController;
class UpgradeBuilding;
class PlayerChoosingBtn;
class TriggerPoint;
class Volume;
}  // namespace tt

namespace tt::bot {

// Appends every component of type T in play (templates left out; with
// `hidden`, those on inactive objects too), in the order they were made. The
// scene keeps a list per type, so this costs what it finds, not a walk over
// every object of the level.
template <class T>
void CollectAll(const Scene& scene, std::vector<T*>& out, bool hidden = true) {
    scene.ForEachInPlay<T>([&](T* c) {
        if (hidden || c->object().activeInHierarchy()) out.push_back(c);
    });
}

struct SpawnerSight {
    Vec3 standAt;           // the middle of its stock, where the items are touched
    int stock = 0;          // items waiting
    int price = 0;          // money bundles one item is worth at the exchange
    float spawnDelay = 1;   // seconds between new items
    const char* kind = "";  // "wood", "brick" or "item"
};

struct SiteSight {
    Handle<Construction> site;
    Vec3 at;            // the middle of its square
    std::string name;   // the name it reports when built
    int remaining = 0;  // money still missing
};

struct UpgradeSight {
    int statsIndex = -1;  // entry of the upgrade list
    std::string name;
    int bought = 0;          // levels bought
    int levels = 0;          // levels there are
    int nextPrice = -1;      // -1 at the last level
    bool reachable = false;  // its building stands and has a pad
    Vec3 padAt;
};

// One frame's look. Pointers inside are valid for this frame only.
struct WorldView {
    bool inGame = false;  // a level with the game's managers and a character
    Vec3 player;          // the walking character's feet
    float radius = 0.5f;  // how wide the character is
    int groundMask = 0;   // layers the character walks on
    int money = 0;
    int carried = 0;             // items on the back
    int capacity = 0;            // most items the back takes
    int pile = 0;                // bundles waiting at the exchange building
    bool pickUpRunning = false;  // bundles are on their way to the player
    bool choosing = false;       // the character choice is on screen
    bool cameraShot = false;     // the camera shows another place; the character cannot walk
    std::vector<Handle<SceneObject>> characterButtons;  // by character index
    bool dragHintShown = false;  // "drag to move": the game waits for a first touch
    bool upgradePanelOpen = false;
    std::vector<Handle<SceneObject>> upgradeButtons;  // shown buttons, by upgrade entry
    std::vector<SpawnerSight> spawners;               // the ones producing
    std::vector<SiteSight> openSites;                 // unlocked, not yet paid
    int sitesBuilt = 0;
    int sitesTotal = 0;
    std::vector<UpgradeSight> upgrades;
    bool hasExchange = false;
    Vec3 deliveryPad, pickUpPad;
    int tutorialStep = -1;
    bool jumping = false;         // the character is in the block's elevator jump
    std::vector<Aabb> obstacles;  // solid things to walk around, flat on the ground
};

// Remembers where things are between frames; Look() fills a view from it.
class WorldSight {
public:
    WorldView Look(Engine& engine);

private:
    void Survey(Engine& engine);  // finds the places again

    uint64_t surveyedAt_ = 0;  // frame of the last survey
    const void* surveyedScene_ = nullptr;
    int surveyedLevel_ = -2;
    Handle<SceneObject> levelMarker_;  // a root object of the surveyed level
    std::vector<Handle<ResourceSpawnerController>> spawners_;
    std::vector<Handle<Construction>> sites_;
    std::vector<Handle<UpgradeBuilding>> upgradeBuildings_;
    std::vector<Handle<SceneObject>> upgradePads_;  // one per entry of upgradeBuildings_
    struct Market {
        Handle<ExchangeBuilding> building;
        Handle<SceneObject> deliveryPad, pickUpPad;
    };
    std::vector<Market> markets_;  // every exchange building with both pads
    std::vector<Handle<PlayerChoosingBtn>> characterButtons_;
    std::vector<Handle<Volume>> solids_;
};

}  // namespace tt::bot
