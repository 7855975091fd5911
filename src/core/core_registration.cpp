/*
 * Ties operation names to C++ methods, so that a component's action can be called by string with a
 * list of arguments. Each block registers one type, keeps the record it gets back and fills that
 * record before the next type is registered. Most operations are plain method bindings;
 * SaveUpgrade is overloaded and goes through a lambda that picks the overload.
 */
#include "core/core_registration.h"

#include <vector>

#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/settings.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterCoreComponents() {
    auto& gm = RegisterComponentType<GameManager>();
    AddOperation(gm, "OnClickSpeedUpGame", &GameManager::OnClickSpeedUpGame);
    AddOperation(gm, "TestingToolUpdateMoney", &GameManager::TestingToolUpdateMoney);
    AddOperation(gm, "TestingToolResetMoney", &GameManager::TestingToolResetMoney);
    // The ledger is a record inside GameManager; its debug buttons are bound here.
    AddOperation(gm, "UpdateMoneyBy_100", &GameManager::UpdateMoneyBy_100);
    AddOperation(gm, "UpdateMoneyBy_1000", &GameManager::UpdateMoneyBy_1000);
    AddOperation(gm, "UpdateMoneyBy_10000", &GameManager::UpdateMoneyBy_10000);

    // Upgrades: Upgrade_0 / Upgrade_1 are bound to the upgrade records' action lists.
    AddOperation(gm, "Upgrade_0", &GameManager::Upgrade_0);
    AddOperation(gm, "Upgrade_1", &GameManager::Upgrade_1);
    AddOperation(gm, "LoadUpgradesValues", &GameManager::LoadUpgradesValues);
    // From level data the value is saved with the kind the store keeps for
    // that upgrade: capacity (entry 1) as an integer, the others as floats.
    gm.operations.push_back(
        {"SaveUpgrade", "(int,float)", [](Component& c, const std::vector<ActionArg>& args) {
             // The cast is unchecked. It holds because the lambda is stored in GameManager's own
             // record; copied to another type's record, it would be undefined behaviour.
             auto& manager = static_cast<GameManager&>(c);
             const int index = ArgInt(args, 0);
             // The static type of the second argument chooses the overload. Entry 1 must stay an
             // integer because LoadUpgradesValues reads the capacity back as int32_t and the speed
             // as a float.
             if (index == 1)
                 manager.SaveUpgrade(index, ArgInt(args, 1));
             else
                 manager.SaveUpgrade(index, ArgFloat(args, 1));
         }});

    auto& settings = RegisterComponentType<Settings>();
    AddOperation(settings, "SetMusicVolume", &Settings::SetMusicVolume);
    AddOperation(settings, "SetSoundVolume", &Settings::SetSoundVolume);
    AddOperation(settings, "SetVibrationGapSeconds", &Settings::SetVibrationGapSeconds);
    AddOperation(settings, "SetJoystickSide", &Settings::SetJoystickSide);
    AddOperation(settings, "SetJoystickDeadZone", &Settings::SetJoystickDeadZone);
    AddOperation(settings, "SetJoystickSensitivity", &Settings::SetJoystickSensitivity);
    AddOperation(settings, "SetJoystickFloating", &Settings::SetJoystickFloating);
    AddOperation(settings, "SetReduceMotion", &Settings::SetReduceMotion);
    AddOperation(settings, "SetBatterySaver", &Settings::SetBatterySaver);
    AddOperation(settings, "SetTextSize", &Settings::SetTextSize);
    AddOperation(settings, "SetDeveloperMode", &Settings::SetDeveloperMode);
    // Registered for its type alone; no operation is bound to it.
    RegisterComponentType<DeveloperOnly>();

    auto& gc = RegisterComponentType<GameController>();
    AddOperation(gc, "StartCeoTaskByDelay", &GameController::StartCeoTaskByDelay);
    // Can be bound to an event that also fires while nothing is being paid: the method returns at
    // once when no stream handle is set.
    AddOperation(gc, "StopBuildingConstruction", &GameController::StopBuildingConstruction);
}

}  // namespace tt
