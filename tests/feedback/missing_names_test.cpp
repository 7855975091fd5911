/*
 * Asks the audio, haptic and effect managers for names they cannot serve and expects one exact
 * warning and no device call. Each case holds a request and its warning text, and one
 * parameterized test runs them against newly built managers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "feedback/audio_manager.h"
#include "feedback/haptic_manager.h"
#include "feedback/vfx_manager.h"
#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"

namespace tt {
namespace {

struct MissingNameCase {
    const char* what;
    // Receives all three managers so that one signature fits every case; each lambda uses just the
    // one it needs.
    std::function<void(AudioManager&, HapticManager&, VFX_Manager&)> ask;
    const char* warning;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingNameCase. It prints the short name in failure messages in place of raw bytes.
void PrintTo(const MissingNameCase& c, std::ostream* os) {
    *os << c.what;
}

class MissingNameTest : public ::testing::TestWithParam<MissingNameCase> {};

TEST_P(MissingNameTest, a_name_without_an_entry_logs_one_warning_and_does_nothing_else) {
    Engine engine;
    AudioManager audio;
    // The entry is "pop" and the first case asks for "Pop", so names must match in upper and lower
    // case.
    audio.sounds = {{SoundPlayMode::Overwrite, "pop", "pop"}};
    HapticManager haptics;
    haptics.haptics = {{"Building", 30}};
    VFX_Manager vfx;
    vfx.VFX_Effects = {{"moneyBoom", {}}};  // an entry without its template
    // Cleared after the set-up, so only what the request itself logs is counted.
    log::Clear();

    GetParam().ask(audio, haptics, vfx);

    // ASSERT stops the test here when the log is empty, before Lines()[0] is read.
    ASSERT_EQ(log::Lines().size(), 1u);
    EXPECT_EQ(log::Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log::Lines()[0].text, GetParam().warning);
    EXPECT_TRUE(engine.devices().events.empty());
    // Matters for the "music" case: a toggle that finds no music must not flip the flag.
    EXPECT_FALSE(audio.MusicMuted);
}

// The `what` texts become the test names, so they must be unique and contain only letters and
// digits. The "music" case depends on "theme" being the name in use when none is set.
INSTANTIATE_TEST_SUITE_P(
    Lookups, MissingNameTest,
    ::testing::Values(
        MissingNameCase{"play",
                        [](AudioManager& a, HapticManager&, VFX_Manager&) { a.PlayAudio("Pop"); },
                        "Sound Pop not found!"},
        MissingNameCase{"stop",
                        [](AudioManager& a, HapticManager&, VFX_Manager&) { a.StopAudio("coin"); },
                        "Sound coin not found!"},
        MissingNameCase{"music",
                        [](AudioManager& a, HapticManager&, VFX_Manager&) { a.ToggleMusic(); },
                        "Sound theme not found!"},
        MissingNameCase{
            "haptic",
            [](AudioManager&, HapticManager& h, VFX_Manager&) { h.PlayHaptic("MoneyPickUp"); },
            "Haptic MoneyPickUp not found!"},
        MissingNameCase{"vfx",
                        [](AudioManager&, HapticManager&, VFX_Manager& v) {
                            EXPECT_EQ(v.SpawnVfx("HammerHit", {1, 0, 0}), nullptr);
                        },
                        "Vfx HammerHit Not Found!"},
        MissingNameCase{"template",
                        [](AudioManager&, HapticManager&, VFX_Manager& v) {
                            EXPECT_EQ(v.SpawnVfx("moneyBoom", {1, 0, 0}), nullptr);
                        },
                        "Fvx not attached on moneyBoom"}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace tt
