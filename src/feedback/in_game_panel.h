// The in-game HUD: joystick, drag hint, money and resource counters, the
// vibration switch and the debug panel. Reached as UIController::instance->inGamePanel.
//
// For the vibration switch the haptics record calls, after it has read the
// switch back from the store:
//     if (UIController::instance && UIController::instance->inGamePanel)
//         UIController::instance->inGamePanel->SetVibrationIcon(hapticsEnabled);
// which shows exactly one of vibrationOnObj and vibrationOffObj.
#pragma once

#include <string>
#include <vector>

#include "feedback/material_hud_box.h"
#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class InGamePanel : public ComponentOf<InGamePanel> {
public:
    TT_COMPONENT(InGamePanel);

    Handle<Joystick> joystick;          // moves the active carrier
    Handle<SceneObject> dragToMoveObj;  // the drag-to-move hint
    Handle<SceneObject> upgradePanel;   // the upgrade panel's object; the guide hides it
    Handle<SceneObject> gradient;       // dimming overlay behind the customer and design panels
    Handle<MaterialHudBox> money_MaterialHudBox;  // the money counter
    std::vector<Handle<MaterialHudBox>>
        resource_MaterialHudBoxList;      // one per resource kind, in ledger order
    Handle<SceneObject> vibrationOnObj;   // face of the switch while vibration is on
    Handle<SceneObject> vibrationOffObj;  // face of the switch while vibration is off
    Handle<SceneObject> debugPanel;       // the testing buttons
    Handle<SceneObject> bannerObj;        // a moment's headline ("Workshop built!"); hidden at rest
    Handle<Text> bannerTxt;               // its words
    float bannerSeconds = 2;              // real seconds a banner stays up

    // Counters, driven by the ledger.
    void UpdateMoneyCountTxt(int _value);                        // short form ("1.23K") and a punch
    void UpdateResourceCountTxt(int _value, int resourceIndex);  // hides the box at 0 or less

    // Buttons.
    void OnClickVibrationBtn();  // flips, saves "hapticsEnabled", shows the new face
    void OpenDebugPanel();
    void CloseDebugPanel();
    void ResetProgress();  // empties the store; the running game keeps what it has

    void SetVibrationIcon(bool enabled);  // shows the face that matches `enabled`
    // Shows `text` on the banner for bannerSeconds; a new banner replaces one still up.
    void ShowBanner(const std::string& text);

    void Reflect(FieldVisitor& v) override;

private:
    void ShowCount(MaterialHudBox& box, const std::string& text);
    Routine HideBannerLater();

    RoutineHandle banner_;
};

}  // namespace tt
