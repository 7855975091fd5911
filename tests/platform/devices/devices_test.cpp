/*
 * Checks sound, particles, vibration and the file-writing SDKs without needing real hardware. Most
 * tests put components in a scene, step the engine at 60 Hz and read the result from the
 * component, the engine's list of device events or the log. The SDK and desktop tests write into a
 * temporary directory of their own, and when OpenAL is built in, one test plays a clip into a wave
 * file and examines the samples. Sounds are timed in real time and particle effects in game time,
 * which decides the expected frame counts.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/base/log.h"
#include "platform/devices/audio.h"
#include "platform/devices/devices.h"
#include "platform/devices/file_sdk.h"
#include "platform/devices/openal_audio.h"
#include "platform/devices/particles.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// A clip of exactly `seconds`, for timing checks.
AudioClip Beep(const std::string& name, float seconds) {
    SynthNote n;
    // The release tail counts towards the clip's length: 0.5 s is a note of 0.45 s and a release
    // of 0.05 s. Lengths below 0.05 s would make the duration negative.
    n.duration = seconds - 0.05f;
    n.release = 0.05f;
    return {name, {n}};
}

fs::path FreshDirectory(const std::string& name) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() /
                   ("thumbtown_devices_" + name + "_" + std::to_string(::getpid()));
    // Clears leftovers but does not create the folder; a caller that needs it to exist makes it.
    fs::remove_all(dir);
    return dir;
}

class DevicesTest : public ::testing::Test {
protected:
    // The log is shared by the process, and several tests below count its lines from zero.
    void SetUp() override { log::Clear(); }

    // Frames until `source` stops, at the engine's fixed 60 Hz step; -1 past `limit`.
    int FramesUntilSilent(const AudioSource& source, int limit = 600) {
        for (int frames = 0; frames < limit; ++frames) {
            // Tested before stepping, so a source that is already silent gives 0.
            if (!source.isPlaying()) return frames;
            engine.Step();
        }
        return -1;
    }

    Engine engine;
    Scene& scene = engine.scene();
};

TEST_F(DevicesTest, a_sound_stops_playing_after_its_clip_length_over_pitch) {
    RegisterAudioClip(Beep("half_second", 0.5f));
    struct Case {
        float pitch;
        float timeScale;  // sounds run in real time, whatever the game speed
        int frames;
    };
    // Half a second at 60 Hz is 30 frames. Pitch 2 plays it in half the time, 15 frames, and time
    // scale 3 must leave it at 30.
    for (Case c : {Case{1, 1, 30}, Case{2, 1, 15}, Case{1, 3, 30}}) {
        SCOPED_TRACE(c.pitch);
        engine.time().SetTimeScale(c.timeScale);
        auto* s = scene.CreateObject("Speaker")->AddComponent<AudioSource>();
        s->clip = "half_second";
        s->pitch = c.pitch;
        engine.Step();
        s->Play();
        // One frame of slack covers rounding at the clip's end.
        EXPECT_NEAR(FramesUntilSilent(*s), c.frames, 1);
    }
}

TEST_F(DevicesTest, a_looping_sound_plays_until_stopped) {
    auto* s = scene.CreateObject("Music")->AddComponent<AudioSource>();
    s->clip = "pop";
    s->loop = true;
    engine.Step();
    s->Play();
    engine.StepFrames(120);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(DevicesTest, playing_again_restarts_and_the_calls_are_recorded) {
    auto* s = scene.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = "coin";
    s->volume = 0.5f;
    engine.Step();
    s->Play();
    engine.StepFrames(5);
    s->Play();
    // Five frames had brought the time to about 0.08 s, so a value near zero shows that the clip
    // was rewound.
    EXPECT_LT(s->time(), 0.01f);
    s->SetVolume(0);
    s->object().SetActive(false);  // switching a source off silences it
    EXPECT_FALSE(s->isPlaying());
    std::vector<std::string> calls;
    // The devices share one event list, so other kinds are filtered out.
    for (const DeviceEvent& e : engine.devices().events)
        if (e.device == "audio")
            calls.push_back(e.call + " " + e.name + " " + std::to_string(e.value));
    // Playing again records a Stop for the running sound before the new Play, and switching the
    // object off records the last Stop. The number is the volume for Play and SetVolume, and 0 for
    // Stop.
    EXPECT_EQ(calls, (std::vector<std::string>{"Play coin 0.500000", "Stop coin 0.000000",
                                               "Play coin 0.500000", "SetVolume coin 0.000000",
                                               "Stop coin 0.000000"}));
}

TEST_F(DevicesTest, an_unknown_clip_warns_and_stays_silent) {
    auto* s = scene.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = "no_such_clip";
    engine.Step();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(log::CountAtLeast(LogLevel::Warning), 1u);
    EXPECT_NE(log::Lines().back().text.find("no_such_clip"), std::string::npos);
}

TEST_F(DevicesTest, the_synthesiser_makes_a_clip_of_its_length_with_sound_in_it) {
    const AudioClip* theme = FindAudioClip("theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_FLOAT_EQ(theme->length(), 8.0f);  // loops on the beat
    std::vector<float> samples = SynthesizeClip(*FindAudioClip("hammer"), 8000);
    // A part of a sample at the end is rounded up to a whole one.
    EXPECT_EQ(samples.size(), size_t(std::ceil(FindAudioClip("hammer")->length() * 8000)));
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f);
    // Samples must stay within full scale, even where notes add up.
    EXPECT_LE(peak, 1.0f);
}

TEST_F(DevicesTest, a_particle_effect_plays_for_its_duration_in_game_time_and_can_remove_itself) {
    engine.time().SetTimeScale(2);
    SceneObject* o = scene.CreateObject("moneyBoom");
    auto* p = o->AddComponent<ParticleEffect>();  // plays when enabled
    // Set after the effect has already begun playing, and still obeyed.
    p->duration = 0.5f;
    p->destroyWhenDone = true;
    // The handle turns false once the object is destroyed. The raw pointers o and p do not, so
    // they must not be used after the last steps below.
    Handle<SceneObject> handle = o;
    EXPECT_TRUE(p->isPlaying());
    engine.StepFrames(14);  // 14 frames of 2/60 s: just short of 0.5 s
    ASSERT_TRUE(handle);
    EXPECT_TRUE(p->isPlaying());
    // Sixteen frames of 2/60 s make about 0.533 s, past the duration, so the object is gone and
    // not just stopped.
    engine.StepFrames(2);
    EXPECT_FALSE(handle);
    ASSERT_FALSE(engine.devices().events.empty());
    EXPECT_EQ(engine.devices().events[0].device, "particles");
    EXPECT_EQ(engine.devices().events[0].name, "moneyBoom");
}

TEST_F(DevicesTest, the_file_sdks_write_one_valid_json_line_per_call) {
    fs::path dir = FreshDirectory("sdk");
    {
        // Both SDKs append to one shared file, and the "nested" folder does not exist yet. The
        // block around them releases the file before it is read back.
        auto file = std::make_shared<JsonLinesFile>(EventsFilePath((dir / "nested").string()));
        auto publisher = MakeFilePublisherSdk(file);
        auto analytics = MakeFileAnalyticsSdk(file);
        analytics->Initialize();
        publisher->GameplayStarted();
        publisher->TutorialStepStarted(3);
        // The quotes and the newline have to be escaped; a raw newline would split this record in
        // two when the file is read by lines.
        publisher->ProgressionEvent("Iteration2_Islands: Island \"2\"\n", 0);
        analytics->Event(std::string("bad \xff byte \x01"));
        analytics->Event("PlayTimeReached", 2.5f);
        // JSON has no way to write NaN, so the value is expected back as null.
        analytics->Event("nan", std::numeric_limits<float>::quiet_NaN());
    }
    std::ifstream in(dir / "nested" / "events.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]["sdk"], "analytics");
    EXPECT_EQ(lines[0]["call"], "Initialize");
    EXPECT_EQ(lines[2]["value"], 3);
    EXPECT_EQ(lines[3]["name"], "Iteration2_Islands: Island \"2\"\n");
    // The 0 passed as the status is written as a word.
    EXPECT_EQ(lines[3]["status"], "Start");
    // The byte ff is not valid UTF-8 and comes back as the three-byte replacement character, while
    // the control character 01 survives unchanged.
    EXPECT_EQ(lines[4]["name"], "bad \xEF\xBF\xBD byte \x01");
    EXPECT_DOUBLE_EQ(lines[5]["value"].get<double>(), 2.5);
    EXPECT_TRUE(lines[6]["value"].is_null());
    EXPECT_TRUE(lines[6]["time_ms"].is_number_integer());
    fs::remove_all(dir);
}

TEST_F(DevicesTest, an_events_file_that_cannot_be_opened_warns_once_and_play_goes_on) {
    fs::path dir = FreshDirectory("blocked");
    fs::create_directories(dir);
    // A plain file stands where the events folder should be, so nothing can be opened beneath it.
    std::ofstream(dir / "file") << "not a directory";
    auto analytics = MakeFileAnalyticsSdk(
        std::make_shared<JsonLinesFile>(EventsFilePath((dir / "file").string())));
    analytics->Event("a");
    analytics->Event("b");
    // The second event must neither warn again nor fail.
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 1u);
    fs::remove_all(dir);
}

TEST_F(DevicesTest, desktop_vibration_rumbles_a_gamepad_or_says_so_in_the_log) {
    fs::path dir = FreshDirectory("desktop");
    std::vector<int> rumbles;
    DesktopDeviceOptions options;
    options.dataDirectory = dir.string();
    options.sound = false;
    // The return value tells the device whether the pad took the request: 40 ms is accepted, 200
    // ms is refused.
    options.rumble = [&](int ms) {
        rumbles.push_back(ms);
        return ms < 100;  // pretend the pad refuses long buzzes
    };
    auto devices = MakeDesktopDevices(options);
    devices->vibration->Vibrate(40);
    // An accepted rumble leaves no log line; only the refused one is reported, with its length in
    // the text.
    EXPECT_EQ(log::Lines().size(), 0u);
    devices->vibration->Vibrate(200);
    EXPECT_EQ(rumbles, (std::vector<int>{40, 200}));
    ASSERT_EQ(log::Lines().size(), 1u);
    EXPECT_NE(log::Lines()[0].text.find("200"), std::string::npos);
    fs::remove_all(dir);
}

#ifdef THUMBTOWN_HAVE_OPENAL
// These machines have no sound card; OpenAL Soft's wave driver writes what
// would be heard to a file instead.
TEST_F(DevicesTest, openal_plays_a_synthesised_clip_that_can_be_heard) {
    fs::path dir = FreshDirectory("openal");
    fs::create_directories(dir);
    fs::path wav = dir / "out.wav";
    // Written before the audio device is made, because OpenAL Soft reads its configuration when it
    // starts up.
    std::ofstream(dir / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    {
        std::unique_ptr<AudioDevice> audio = MakeOpenAlAudio();
        ASSERT_NE(audio, nullptr);
        VoiceId voice = audio->Play(*FindAudioClip("coin"), 1, 1, false);
        ASSERT_NE(voice, 0u);
        // A voice that never finishes then fails the check below instead of hanging the test run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (audio->IsPlaying(voice) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(audio->IsPlaying(voice));
    }
    // Read only after the block has destroyed the device, so that the wave driver has finished
    // with the file.
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    size_t loud = 0;
    // The first 44 bytes, the size of a plain WAV header, are skipped and the rest is read as
    // little-endian 16-bit samples. The bytes 18 fc, for example, join to fc18, which is -1000.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        int16_t s = int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        if (std::abs(int(s)) > 1000) ++loud;
    }
    // Asking for more than 100 loud samples keeps a stray click or leftover header bytes from
    // passing as sound.
    EXPECT_GT(loud, 100u);
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace tt
