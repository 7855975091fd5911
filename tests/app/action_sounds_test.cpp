// Every action is heard and felt: the autopilot plays the first island on the
// recording devices, and each action's sound (by the clip the level gives it)
// and the build moment's vibration are asked for; and through OpenAL's wave
// driver each action sound of the level is measured in what would be heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/bot/autopilot.h"
#include "app/game_types.h"
#include "core/game_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/devices/audio.h"
#include "platform/devices/devices.h"
#include "platform/devices/openal_audio.h"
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

    const std::set<std::string> actions = {"pickUp",  "drop",  "sell",    "pay",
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

namespace tt {
namespace {

namespace fs = std::filesystem;

// Root mean square of each 10 ms frame of a WAV file's first channel, or
// empty when the file is not 16-bit PCM or 32-bit float.
std::vector<float> FrameLoudness(const fs::path& wav, int& frameRate) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return uint32_t(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return {};
    uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && body + 16 <= b.size()) {
            format = u16(body);
            channels = u16(body + 2);
            rate = u32(body + 4);
            bits = u16(body + 14);
            if (format == 0xFFFE && body + 26 <= b.size()) format = u16(body + 24);  // extensible
        }
        if (std::memcmp(&b[at], "data", 4) == 0 && channels > 0 && rate > 0) {
            const size_t step = channels * bits / 8;
            const size_t end = std::min(b.size(), body + size_t(size));
            const size_t perFrame = rate / 100;
            std::vector<float> frames;
            double sum = 0;
            size_t n = 0;
            for (size_t s = body; s + step <= end; s += step) {
                float v = 0;
                if (format == 1 && bits == 16)
                    v = float(int16_t(u16(s))) / 32768.0f;
                else if (format == 3 && bits == 32)
                    std::memcpy(&v, &b[s], 4);
                else
                    return {};
                sum += double(v) * v;
                if (++n == perFrame) {
                    frames.push_back(float(std::sqrt(sum / double(n))));
                    sum = 0;
                    n = 0;
                }
            }
            frameRate = 100;
            return frames;
        }
        at = body + size + (size & 1);
    }
    return {};
}

// OpenAL Soft's wave driver writes what would be heard to a file: each action
// sound of the default level, played one after the other with a pause
// between, must stand out of the silence as a burst of its own.
TEST(ActionSounds, each_action_sound_is_heard_through_openal) {
    if (!OpenAlBuiltIn()) GTEST_SKIP() << "this build has no OpenAL";
    const fs::path dir = fs::temp_directory_path() / ("thumbtown_wave_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path wav = dir / "heard.wav";
    std::ofstream(dir / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);

    const std::vector<std::string> actions = {"pickUp",  "drop",  "sell",     "pay",
                                              "collect", "tile",  "stage",    "click",
                                              "upgrade", "built", "houseDone"};
    {
        RegisterPlatformTypes();
        RegisterGameTypes();
        LevelList list = LoadLevelList(kLevels + "/levels.json");
        ASSERT_TRUE(list.ok) << list.error;
        Engine engine;
        DesktopDeviceOptions options;
        options.dataDirectory = dir.string();
        engine.SetDevices(MakeDesktopDevices(options));
        if (!engine.devices().audio) {
            ::unsetenv("ALSOFT_CONF");
            GTEST_SKIP() << "OpenAL's wave driver would not open";
        }
        engine.SetStore(MakeMemoryStore());
        engine.SetLevelLoader(MakeLevelLoader(list));
        ASSERT_TRUE(engine.LoadLevelNow(1));
        AudioManager& audio = GameManager::instance->audioManager;
        // The music would fill the pauses. Muted before the first frame starts
        // it: muted after, a mixer that runs in between hears it as a burst.
        audio.MusicMuted = true;
        engine.Step();
        audio.SetVolumeScales(0, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Each sound as the level has it (clip, volume, pitch), played on the
        // device itself so that the next one starts only once OpenAL has
        // finished the last: a busy machine stalls the mixer, not the pauses.
        AudioDevice& device = *engine.devices().audio;
        for (const std::string& name : actions) {
            const Sound* sound = audio.FindSound(name);
            ASSERT_NE(sound, nullptr) << name;
            const VoiceId voice = device.Play(*FindAudioClip(sound->clip),
                                              audio.EffectiveVolume(*sound), sound->pitch, false);
            ASSERT_NE(voice, 0u) << name;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (device.IsPlaying(voice) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ::unsetenv("ALSOFT_CONF");

    int frameRate = 0;
    const std::vector<float> frames = FrameLoudness(wav, frameRate);
    ASSERT_FALSE(frames.empty()) << "no readable WAV at " << wav;
    constexpr float kFloor = 0.01f;  // -40 dB: well above the silence between
    std::vector<float> bursts;       // the loudest frame of each burst
    std::string starts;              // where each burst begins, for a failure's message
    int quiet = 100;
    for (size_t f = 0; f < frames.size(); ++f) {
        const float rms = frames[f];
        if (rms > kFloor) {
            if (quiet >= 8) {  // 80 ms of silence parts two sounds
                bursts.push_back(0);
                starts += " " + std::to_string(f * 1000 / frameRate) + " ms";
            }
            bursts.back() = std::max(bursts.back(), rms);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    EXPECT_EQ(bursts.size(), actions.size()) << "one burst per action sound; bursts at" << starts;
    for (size_t i = 0; i < bursts.size(); ++i) EXPECT_GT(bursts[i], 0.03f) << "burst " << i;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
