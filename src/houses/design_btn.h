// One design on a design panel. Choosing it stores the choice for the plot,
// makes the design's tiles (or furniture places) the ones to build, shows
// them and closes the panel; the panel's buttons then stay unpressable until
// the game starts again.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/press_feel.h"

namespace tt {

class DesignPanel;
class Image;

class DesignBtn : public ComponentOf<DesignBtn> {
public:
    TT_COMPONENT(DesignBtn);

    int floorIndex = 0;      // stored as the plot's floor design
    int wallIndex = 0;       // stored as the plot's wall design
    int furnitureIndex = 0;  // stored as the plot's furniture design
    Handle<DesignPanel> parentPanel;
    Handle<SceneObject> design;  // its children are the tiles or places; hidden until chosen
    bool interactable = true;
    Vec3 defScale;                            // the button's own scale, taken at start-up
    Handle<SceneObject> upgradeBtnTransform;  // the part that is scaled and punched
    Handle<Image> bgImg;
    Color normalColor{1, 1, 1, 1};
    Color pointerDownColor{0.8f, 0.8f, 0.8f, 1};

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    void OnPointerDown();
    void OnPointerUp();
    void OnClickChoose();

private:
    PressLook pressLook() const;
};

}  // namespace tt
