// The screen on which the player picks one design for a stage of a house
// plot (floor, walls or furniture). While it is open the character stands
// still. The three "chosen" flags are shared by the plot's three panels and
// saved under the plot's design keys.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class BuildingController;
class DesignBtn;

class DesignPanel : public ComponentOf<DesignPanel> {
public:
    TT_COMPONENT(DesignPanel);

    Handle<BuildingController> ownerBuilding;  // the plot whose design is chosen
    Handle<Animator> designPanelAnimator;      // trigger "Leave" plays the leave animation
    std::vector<Handle<DesignBtn>> designBtnsList;
    bool floorDesign = false;             // chooses the floor design
    bool wallDesign = false;              // chooses the wall design
    bool furnitureDesign = false;         // chooses the furniture design
    bool designChosenFloor = false;       // saved
    bool designChosenWall = false;        // saved
    bool designChosenFurniture = false;   // saved
    Handle<SceneObject> tutorialHandObj;  // hint on the panel; hidden when it closes

    void Start() override;  // the three chosen flags from the store
    void Reflect(FieldVisitor& v) override;

    void ShowDesignPanel();
    void HideDesignPanel();          // after a choice: leave animation, mover back on
    void HideDesignPanel_OnEvent();  // end of the leave animation

    void LoadChosenFlags();  // also called by the plot's start-up, which may run first
};

}  // namespace tt
