/*
 * Ties one building to the shared upgrade panel and the camera; show and hide look both up afresh
 * on each call, and the panel and camera parts are skipped independently when theirs is absent.
 */
#include "sites/upgrade_building.h"

#include "camera/orbicam_controller.h"
#include "core/game_controller.h"
#include "feedback/upgrade_panel.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/easing.h"

namespace tt {

void UpgradeBuilding::Reflect(FieldVisitor& v) {
    Field(v, "defScale", defScale);
    Field(v, "upgradeBuildingIndex", upgradeBuildingIndex);
    Field(v, "makeCameraTransition", makeCameraTransition);
    Field(v, "cmTrans", cmTrans);
}

void UpgradeBuilding::Start() {
    // Read before the tween starts, because the tween takes it as an argument; this overwrites any
    // defScale that came in through Reflect.
    defScale = object().localScale();
    GameController::CircScaleTween(object(), defScale, 1.3f, Ease::InCirc);
}

void UpgradeBuilding::ShowUpgradePanel() {
    if (UpgradePanel* panel = UpgradePanel::FromHud())
        panel->ShowUpgradePanel(upgradeBuildingIndex);
    if (makeCameraTransition && cmTrans)
        if (OrbicamController* cams = OrbicamController::instance.get())
            cams->ChangeCameraToCommonTarget(cmTrans.get(), 0);
}

void UpgradeBuilding::HideUpgradePanel() {
    if (UpgradePanel* panel = UpgradePanel::FromHud()) panel->HideUpgradePanel();
    if (upgradeBuildingIndex == 0 || upgradeBuildingIndex == 1)
        if (OrbicamController* cams = OrbicamController::instance.get())
            cams->RemoveCameraFromTarget(0);
}

}  // namespace tt
