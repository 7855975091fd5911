// Every action of the first island is heard and felt: the autopilot plays the
// default level on the recording devices, and each action's sound (by the
// clip the level gives it) and the build moment's vibration are asked for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/bot/autopilot.h"
#include "app/game_types.h"
#include "core/game_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"

namespace tt {
namespace {

const std::string kLevels = std::string(THUMBTOWN_SOURCE_DIR) + "/levels";
constexpr double kBound = 360;  // game seconds; the bot builds and upgrades in about 200

TEST(ActionSounds, each_action_of_the_first_island_asks_for_its_own_sound) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    log::Clear();
    LevelList list = LoadLevelList(kLevels + "/levels.json");
    ASSERT_TRUE(list.ok) << list.error;
    Engine engine;
    engine.SetStore(MakeMemoryStore());
    engine.SetLevelLoader(MakeLevelLoader(list));
    ASSERT_TRUE(engine.LoadLevelNow(1));
    engine.Step();

    const std::set<std::string> actions = {"pickUp", "drop",    "sell",  "pay",
                                           "collect", "built", "upgrade", "click"};
    std::map<std::string, std::string> clipOf;  // clip -> sound name
    for (const Sound& s : GameManager::instance->audioManager.sounds)
        if (actions.count(s.name)) clipOf[s.clip] = s.name;
    ASSERT_EQ(clipOf.size(), actions.size()) << "each action needs a clip of its own";
    int successPower = 0;
    for (const Haptic& h : GameManager::instance->hapticManager.haptics)
        if (h.name == "Success") successPower = h.power;
    ASSERT_GT(successPower, 0);

    std::set<std::string> heard;
    bool felt = false;
    std::string banner;
    const std::vector<DeviceEvent>& events = engine.devices().events;
    size_t seen = 0;
    bot::Autopilot pilot(engine);
    while (engine.time().time() < kBound && heard.size() < actions.size()) {
        pilot.Tick();
        engine.Step();
        if (events.size() < seen) seen = 0;  // the record dropped its oldest half
        for (; seen < events.size(); ++seen) {
            const DeviceEvent& e = events[seen];
            if (e.device == "audio" && e.call == "Play" && clipOf.count(e.name))
                heard.insert(clipOf[e.name]);
            if (e.device == "vibration" && e.value == successPower) felt = true;
        }
        InGamePanel* hud = UIController::instance->inGamePanel.get();
        if (banner.empty() && hud->bannerObj->activeInHierarchy()) banner = hud->bannerTxt->text;
    }
    for (const std::string& action : actions)
        EXPECT_TRUE(heard.count(action)) << action << " never asked for its sound";
    EXPECT_TRUE(felt) << "no vibration for the built site";
    EXPECT_EQ(banner, "Workshop built!");
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace tt
