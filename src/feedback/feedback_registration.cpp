/*
 * Registers the HUD, panel, upgrade, splash and frame-counter component types, and pairs operation
 * names with member functions. The names are plain strings, separate from the C++ identifiers:
 * renaming a method does not rename its operation, and anything that refers to an operation by
 * name depends on the string staying the same.
 */
#include "feedback/feedback_registration.h"

#include "feedback/fps_counter.h"
#include "feedback/in_game_panel.h"
#include "feedback/material_hud_box.h"
#include "feedback/splash_screen.h"
#include "feedback/ui_controller.h"
#include "feedback/unsaved_progress_banner.h"
#include "feedback/upgrade_btn.h"
#include "feedback/upgrade_panel.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterFeedbackComponents() {
    // --- HUD and panels ---
    RegisterComponentType<MaterialHudBox>();
    // The returned type entry is kept only where operations are added to it; types without
    // operations drop it.
    auto& ui = RegisterComponentType<UIController>();
    AddOperation(ui, "RequestPause", &UIController::RequestPause);
    // ShowBanner gets no operation here, so it is reached through C++ calls and not by an
    // operation name.
    auto& panel = RegisterComponentType<InGamePanel>();
    AddOperation(panel, "UpdateMoneyCountTxt", &InGamePanel::UpdateMoneyCountTxt);
    AddOperation(panel, "UpdateResourceCountTxt", &InGamePanel::UpdateResourceCountTxt);
    AddOperation(panel, "OnClickVibrationBtn", &InGamePanel::OnClickVibrationBtn);
    AddOperation(panel, "OpenDebugPanel", &InGamePanel::OpenDebugPanel);
    AddOperation(panel, "CloseDebugPanel", &InGamePanel::CloseDebugPanel);
    AddOperation(panel, "ResetProgress", &InGamePanel::ResetProgress);
    // HapticManager::SetUpHaptics also calls this method directly, so a changed signature affects
    // both uses.
    AddOperation(panel, "SetVibrationIcon", &InGamePanel::SetVibrationIcon);
    auto& banner = RegisterComponentType<UnsavedProgressBanner>();
    AddOperation(banner, "OnClickStartNewSave", &UnsavedProgressBanner::OnClickStartNewSave);
    // --- end of HUD and panels ---

    // --- upgrade panel and its buttons ---
    auto& upgradePanel = RegisterComponentType<UpgradePanel>();
    AddOperation(upgradePanel, "ShowUpgradePanel", &UpgradePanel::ShowUpgradePanel);
    AddOperation(upgradePanel, "HideUpgradePanel", &UpgradePanel::HideUpgradePanel);
    AddOperation(upgradePanel, "HideUpgradePanel_OnEvent", &UpgradePanel::HideUpgradePanel_OnEvent);
    auto& upgradeBtn = RegisterComponentType<UpgradeBtn>();
    AddOperation(upgradeBtn, "SetUpBtn", &UpgradeBtn::SetUpBtn);
    AddOperation(upgradeBtn, "OnClickUpgrade", &UpgradeBtn::OnClickUpgrade);
    AddOperation(upgradeBtn, "OnPointerDown", &UpgradeBtn::OnPointerDown);
    AddOperation(upgradeBtn, "OnPointerUp", &UpgradeBtn::OnPointerUp);
    // --- end of upgrade panel and its buttons ---

    // --- splash level and frame counter ---
    RegisterComponentType<SplashScreenController>();
    // Needs no operation: its work begins in Start and goes on in its own routine.
    RegisterComponentType<FPSCounter>();
    // --- end of splash level and frame counter ---
}

}  // namespace tt
