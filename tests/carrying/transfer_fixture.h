// The economy fixture level with transfer points added in code before the
// first frame (again at every restart, as a level would place them): boxes
// and wood are made by hand and go to the character's stacks the way a
// pick-up sends them.
#pragma once

#include <string>
#include <vector>

#include "carrying/furniture_place_owner.h"
#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "platform/physics/volume.h"
#include "sites/economy_level_fixture.h"

namespace tt {

// A house plot as a furniture place sees it: it counts what it is told.
class FakeHouse : public ComponentOf<FakeHouse>, public FurniturePlaceOwner {
public:
    TT_COMPONENT(FakeHouse);
    void OnFurniturePlaceFilled(ItemReceiver&) override { ++filledReports; }
    int filledReports = 0;
};

class TransferFixture : public EconomyLevelTest {
protected:
    Stacker& Cart() { return *player().furnitureStacker; }
    Stacker& Back() { return *player().stacker; }
    size_t CartCount() { return Cart().collector->childCount(); }
    size_t BackCount() { return Back().collector->childCount(); }
    int Counted(int resourceIndex) { return ledger().resourcesList[resourceIndex].resourceCount; }

    // An item of `resourceIndex` (0 wood, 1 box, 2 brick) made beside the
    // character and sent to its stack as a touch would send it.
    SceneObject* Give(int resourceIndex) {
        const bool box = resourceIndex == 1;
        SceneObject* item = scene().CreateObject((box ? "Box" : "Item") + std::to_string(++made_));
        item->SetPosition(playerObject().position() + Vec3{2, 0, 0});
        item->SetTag(box ? "Resource_Box" : resourceIndex == 0 ? "Resource" : "Resource_Brick");
        item->AddComponent<SphereVolume>()->isTrigger = true;
        SceneObject* trail = scene().CreateObject("Trail", item);
        trail->SetActive(false);
        auto* r = item->AddComponent<Resource>();
        r->resourceIndex = resourceIndex;
        r->isHudResource = true;
        r->isResource = !box;
        r->trail = trail;
        auto& list = resourceIndex == 0 ? ledger().woodResources : ledger().brickResources;
        if (!box) list.push_back(item);
        r->GotToStacker(box ? &Cart() : &Back());
        return item;
    }
    void Settle() { StepSeconds(0.3f); }

    int made_ = 0;
};

}  // namespace tt
