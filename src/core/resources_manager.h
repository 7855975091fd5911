// The money and resource ledger, a record held by GameManager. Every money
// change goes through UpdateMoneyCount, which shows it on the HUD and saves it
// at once; resource counts are shown but never saved.
//
// woodResources and brickResources hold the carried items by their scene
// objects (the object that carries the item's Resource component), in pick-up
// order. They are run-time state: empty at every start, never level data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/reflection.h"

namespace tt {

class SceneObject;

// One kind of resource: its HUD counter and what an exchange building pays for it.
struct ResourceStat {
    std::string resourceName;  // also the kind's key in the store
    int resourceCount = 0;     // what its HUD counter shows
    int perResourcePrice = 1;  // money bundles paid for one delivered item

    void Reflect(FieldVisitor& v) {
        Field(v, "resourceName", resourceName);
        Field(v, "resourceCount", resourceCount);
        Field(v, "perResourcePrice", perResourcePrice);
    }
};

struct ResourcesManager {
    int moneyCount = 0;                               // saved under "moneyCount" on every change
    int resourceCount = 0;                            // carried items that count as resources
    int resourceCapacity = 10;                        // most items the back stack takes
    int furnitureCapacity = 5;                        // most boxes the cart takes
    std::vector<ResourceStat> resourcesList;          // 0 wood, 1 furniture boxes, 2 bricks
    std::vector<Handle<SceneObject>> woodResources;   // carried wood items, in pick-up order
    std::vector<Handle<SceneObject>> brickResources;  // carried bricks, in pick-up order

    // Adds `value` (negative to pay), shows and saves the new amount. The sum
    // saturates at the 32-bit limits instead of wrapping round to a negative
    // fortune. Payers check moneyCount themselves; no lower bound is kept here.
    void UpdateMoneyCount(int64_t value);
    // Adds `value` to the kind at `resourceIndex` and shows it; an index with
    // no entry is ignored with a warning.
    void UpdateResourceCount(int value, int resourceIndex);
    // Once at start: money from "moneyCount", each kind from its own name,
    // with the level values as defaults; all shown.
    void SetUpResourcesSave();

    // Debug panel buttons.
    void UpdateMoneyBy_100() { UpdateMoneyCount(100); }
    void UpdateMoneyBy_1000() { UpdateMoneyCount(1000); }
    void UpdateMoneyBy_10000() { UpdateMoneyCount(10000); }

    void Reflect(FieldVisitor& v) {
        Field(v, "moneyCount", moneyCount);
        Field(v, "resourceCount", resourceCount);
        Field(v, "resourceCapacity", resourceCapacity);
        Field(v, "furnitureCapacity", furnitureCapacity);
        Field(v, "resourcesList", resourcesList);
    }
};

}  // namespace tt
