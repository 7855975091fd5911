// What the player hears while the autopilot builds the first house, from a
// save with the first sites paid (bricks and wood picked up and sold, money
// collected, tiles laid, the house finished): every sound the game starts,
// mixed the way the device mixes them (one voice per play, summed, the music
// under them), must stay below full scale. Sounds that start together add up,
// and a burst of them that sums past 1 is clipped by the device into a crackle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/bot/autopilot.h"
#include "platform/devices/audio.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/store/store.h"
#include "support/game_levels.h"

namespace tt {
namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 240;  // game seconds of play

struct Voice {
    const std::vector<float>* samples = nullptr;
    size_t start = 0;  // in the mix
    size_t end = 0;    // where it stops: its length, or where it was cut off
    float volume = 0;
    bool loop = false;
};

struct Loudest {
    float peak = 0;
    double at = 0;  // game seconds
};

// The loudest sample of the voices summed, mixed a few seconds at a time:
// a whole game at once would take a lot of memory for nothing.
Loudest MixPeak(const std::vector<Voice>& voices, size_t length) {
    constexpr size_t kBlock = size_t(kRate) * 8;
    std::vector<float> mix(kBlock);
    Loudest loudest;
    for (size_t from = 0; from < length; from += kBlock) {
        const size_t to = std::min(length, from + kBlock);
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (const Voice& v : voices) {  // in the order they began
            if (v.start >= to) break;
            const size_t n = v.samples->size();
            if (n == 0 || v.end <= from) continue;
            for (size_t i = std::max(from, v.start); i < std::min(v.end, to); ++i) {
                const size_t at = i - v.start;
                if (!v.loop && at >= n) break;
                mix[i - from] += v.volume * (*v.samples)[at % n];
            }
        }
        for (size_t i = 0; i < to - from; ++i)
            if (std::fabs(mix[i]) > loudest.peak) {
                loudest.peak = std::fabs(mix[i]);
                loudest.at = double(from + i) / kRate;
            }
    }
    return loudest;
}

TEST(SoundMix, the_sounds_of_building_the_first_house_never_sum_past_full_scale) {
    Engine engine;
    std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
    testsupport::SeedFirstSitesPaid(*store);
    engine.SetStore(std::move(store));
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));

    std::map<std::string, std::vector<float>> synthesized;
    auto samplesOf = [&](const std::string& clip) -> const std::vector<float>* {
        auto it = synthesized.find(clip);
        if (it != synthesized.end()) return &it->second;
        const AudioClip* c = FindAudioClip(clip);
        return &(synthesized[clip] = c ? SynthesizeClip(*c, kRate) : std::vector<float>());
    };

    std::vector<Voice> voices;
    const std::vector<DeviceEvent>& events = engine.devices().events;
    size_t seen = 0;
    bot::Autopilot pilot(engine);
    std::map<std::string, size_t> lastOf;  // clip -> its latest voice
    while (engine.time().time() < kSeconds) {
        pilot.Tick();
        engine.Step();
        const size_t now = size_t(engine.time().time() * kRate);
        if (events.size() < seen) seen = 0;  // the record dropped its oldest half
        for (; seen < events.size(); ++seen) {
            const DeviceEvent& e = events[seen];
            if (e.device != "audio") continue;
            if (e.call == "Play") {
                Voice v;
                v.samples = samplesOf(e.name);
                v.start = now;
                v.volume = float(e.value);
                v.loop = e.name == "theme";
                v.end = v.loop ? size_t(-1) : now + v.samples->size();
                lastOf[e.name] = voices.size();
                voices.push_back(v);
            } else if (e.call == "Stop" && lastOf.count(e.name)) {
                Voice& v = voices[lastOf[e.name]];
                v.end = std::min(v.end, now);
            } else if (e.call == "SetVolume" && lastOf.count(e.name)) {
                voices[lastOf[e.name]].volume = float(e.value);
            }
        }
    }
    ASSERT_GE(pilot.TimeOf("plot Block1Storey1: house finished"), 0) << pilot.activity();
    const Loudest loudest = MixPeak(voices, size_t(kSeconds * kRate));
    EXPECT_LT(loudest.peak, 1.0f) << "the mix reaches " << loudest.peak << " at " << loudest.at
                                  << " s of play";
}

}  // namespace
}  // namespace tt
