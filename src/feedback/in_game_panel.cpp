/*
 * Shows money and resource counts, a timed banner, the vibration button and the debug panel on the
 * HUD. Counts pass through ShowCount, which sets the label and punches it; the banner is closed by
 * a routine that each new banner replaces. Most scene references are tested before use, so a level
 * may leave those elements out.
 */
#include "feedback/in_game_panel.h"

#include "core/calc_utils.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "core/settings.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

void InGamePanel::Reflect(FieldVisitor& v) {
    Field(v, "joystick", joystick);
    Field(v, "dragToMoveObj", dragToMoveObj);
    Field(v, "upgradePanel", upgradePanel);
    Field(v, "gradient", gradient);
    Field(v, "money_MaterialHudBox", money_MaterialHudBox);
    Field(v, "resource_MaterialHudBoxList", resource_MaterialHudBoxList);
    Field(v, "vibrationOnObj", vibrationOnObj);
    Field(v, "vibrationOffObj", vibrationOffObj);
    Field(v, "debugPanel", debugPanel);
    Field(v, "bannerObj", bannerObj);
    Field(v, "bannerTxt", bannerTxt);
    Field(v, "bannerSeconds", bannerSeconds);
}

void InGamePanel::ShowBanner(const std::string& text) {
    SceneObject* banner = bannerObj.get();
    if (!banner) return;
    if (Text* label = bannerTxt.get()) label->SetText(text);
    banner->SetActive(true);
    TweenManager& tweens = engine().tweens();
    // A punch still running from the previous banner is ended before the scale is reset; otherwise
    // it could go on changing the scale after the reset.
    tweens.Kill(*banner);
    banner->SetLocalScale(Vec3::One());
    if (!Settings::ReduceMotion()) tweens.PunchScale(*banner, {0.35f, 0.35f, 0.35f}, 0.45f, 8, 1);
    // Drops the earlier banner's timer so the new text gets its full time. With bannerSeconds at
    // 3, banners at 0 s and 2 s hide at 5 s, not 3 s.
    StopRoutine(banner_);
    banner_ = StartRoutine(HideBannerLater());
}

Routine InGamePanel::HideBannerLater() {
    // Real seconds, so the banner also goes away while game time is paused.
    co_await WaitRealSeconds(bannerSeconds);
    if (SceneObject* banner = bannerObj.get()) banner->SetActive(false);
}

// Money streams change the count many times a second: a punch already
// running is left alone, so the label swings once instead of piling up.
void InGamePanel::ShowCount(MaterialHudBox& box, const std::string& text) {
    Text* label = box.countTxt.get();
    if (!label) return;
    // Set before the tween test, so the number is right even when the punch is skipped.
    label->SetText(text);
    TweenManager& tweens = engine().tweens();
    if (!tweens.IsTweening(label->object()))
        tweens.PunchScale(label->object(), {0.2f, 0.2f, 0.2f}, 0.2f, 10, 1);
}

void InGamePanel::UpdateMoneyCountTxt(int _value) {
    if (MaterialHudBox* box = money_MaterialHudBox.get())
        ShowCount(*box, CalcUtils::FormatNumber(_value));
}

void InGamePanel::UpdateResourceCountTxt(int _value, int resourceIndex) {
    // A list of three boxes accepts indexes 0 to 2; others are logged and change nothing on the
    // HUD.
    if (resourceIndex < 0 ||
        static_cast<size_t>(resourceIndex) >= resource_MaterialHudBoxList.size()) {
        log::Warning("InGamePanel on '" + object().name() + "': no resource counter at index " +
                     std::to_string(resourceIndex) + " (resource_MaterialHudBoxList has " +
                     std::to_string(resource_MaterialHudBoxList.size()) + " entries); ignored.");
        return;
    }
    MaterialHudBox* box = resource_MaterialHudBoxList[static_cast<size_t>(resourceIndex)].get();
    if (!box) return;
    // A resource the player has run out of hides its box instead of showing 0; the next positive
    // count brings it back.
    if (_value <= 0) {
        box->object().SetActive(false);
        return;
    }
    box->object().SetActive(true);
    ShowCount(*box, std::to_string(_value));
}

void InGamePanel::OnClickVibrationBtn() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    gm->hapticManager.hapticsEnabled = !gm->hapticManager.hapticsEnabled;
    // Saved before SetUpHaptics, which reads the switch back from the store and then sets the
    // icon. In the other order the old stored value would undo the flip.
    SaveSystemManager::SaveField("hapticsEnabled", gm->hapticManager.hapticsEnabled);
    gm->hapticManager.SetUpHaptics();
}

// The two objects are opposite faces of one switch, so each call sets both.
void InGamePanel::SetVibrationIcon(bool enabled) {
    if (vibrationOnObj) vibrationOnObj->SetActive(enabled);
    if (vibrationOffObj) vibrationOffObj->SetActive(!enabled);
}

void InGamePanel::OpenDebugPanel() {
    if (debugPanel) debugPanel->SetActive(true);
}

void InGamePanel::CloseDebugPanel() {
    if (debugPanel) debugPanel->SetActive(false);
}

// Only the store is emptied: what is on screen and in memory stays until the
// next start, and whatever changes before then is saved again as usual.
void InGamePanel::ResetProgress() {
    SaveSystemManager::ClearAllData();
}

}  // namespace tt
