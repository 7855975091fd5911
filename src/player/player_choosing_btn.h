// One character button of the choice screen: presses squash it and tint its
// background; a click picks the character, saves the pick and closes the
// screen.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/press_feel.h"

namespace tt {

class Image;
class PlayerChoosingPanel;

class PlayerChoosingBtn : public ComponentOf<PlayerChoosingBtn> {
public:
    TT_COMPONENT(PlayerChoosingBtn);

    Handle<PlayerChoosingPanel> parentPanel;      // the panel it belongs to
    int characterIndex = 0;                       // the character it picks (index into players)
    bool interactable = true;                     // false: presses and clicks are ignored
    Handle<SceneObject> upgradeBtnTransform;      // the part scaled when pressed
    Handle<Image> bgImg;                          // the background
    Color normalColor{1, 1, 1, 1};                // background at rest
    Color pointerDownColor{0.8f, 0.8f, 0.8f, 1};  // background while pressed

    void OnEnable() override;   // a punch of the button
    void OnDisable() override;  // colour and scale back to rest

    void OnPointerDown();
    void OnPointerUp();
    void OnClickChoose();

    void Reflect(FieldVisitor& v) override;

private:
    PressLook pressLook() const;
};

}  // namespace tt
