// A building where upgrades are bought. Level data binds ShowUpgradePanel to
// its pad's enter list and HideUpgradePanel to its leave list; the panel then
// offers every upgrade whose upgradeBuildingIndex matches the building's.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class UpgradeBuilding : public ComponentOf<UpgradeBuilding> {
public:
    TT_COMPONENT(UpgradeBuilding);

    Vec3 defScale = Vec3::One();       // the building's own scale, recorded at start
    int upgradeBuildingIndex = 0;      // which upgrades it offers
    bool makeCameraTransition = true;  // the camera shows cmTrans while the panel is open
    Handle<SceneObject> cmTrans;       // where the camera goes

    void Start() override;  // records defScale and pops the building
    void Reflect(FieldVisitor& v) override;

    void ShowUpgradePanel();  // opens the panel for this building; camera to cmTrans
    // Closes the panel; buildings 0 and 1 also bring the camera back to the
    // player, the others leave it where ShowUpgradePanel put it.
    void HideUpgradePanel();
};

}  // namespace tt
