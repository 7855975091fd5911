#include "core/game_manager.h"

#include <charconv>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace tt {
namespace {

// A float in its shortest round-trip form: 1.5 -> "1.5", 2 -> "2".
std::string GeneralNumber(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace

void GameManager::Reflect(FieldVisitor& v) {
    Field(v, "modifiyTargetFrameRate", modifiyTargetFrameRate);
    Field(v, "targetFrameRate", targetFrameRate);
    Field(v, "resourcesManager", resourcesManager);
    Field(v, "movementManager", movementManager);
    Field(v, "constructionManager", constructionManager);
    Field(v, "exchangeBuildingManager", exchangeBuildingManager);
    Field(v, "hapticManager", hapticManager);
    Field(v, "audioManager", audioManager);
    Field(v, "VFX_Manager", VFX_Manager);
    Field(v, "timeSpeed_X_ValueTxt", timeSpeed_X_ValueTxt);
    Field(v, "speedValuesArr", speedValuesArr);
    Field(v, "speedIndex", speedIndex);
}

void GameManager::Awake() {
    instance = this;
}

void GameManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void GameManager::Start() {
    if (modifiyTargetFrameRate) engine().time().SetTargetFrameRate(targetFrameRate);
    LoadUpgradesValues();
    audioManager.SetupSources();
    hapticManager.SetUpHaptics();
}

// Empty until the upgrade records (upgradeStats, SaveUpgrade, Upgrade_0/1) are added.
void GameManager::LoadUpgradesValues() {}

void GameManager::OnClickSpeedUpGame() {
    if (speedValuesArr.empty()) {
        log::Warning("GameManager on '" + object().name() +
                     "': speedValuesArr is empty; the speed button does nothing.");
        return;
    }
    ++speedIndex;
    if (speedIndex < 0 || static_cast<size_t>(speedIndex) >= speedValuesArr.size()) speedIndex = 0;
    Time& time = engine().time();
    time.SetTimeScale(speedValuesArr[static_cast<size_t>(speedIndex)]);
    if (Text* label = timeSpeed_X_ValueTxt.get())
        label->SetText("x" + GeneralNumber(time.timeScale()));
}

void GameManager::TestingToolUpdateMoney() {
    resourcesManager.UpdateMoneyCount(10000);
}

void GameManager::TestingToolResetMoney() {
    resourcesManager.UpdateMoneyCount(-static_cast<int64_t>(resourcesManager.moneyCount));
}

}  // namespace tt
