// What keeping world labels on screen costs a frame in the shipped game: with
// the guide's speech bubble up (layout brought up to date, the camera found,
// the bubble projected and moved), and with none up (only the look for one).
#include <benchmark/benchmark.h>

#include "game_level.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/keep_on_screen.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

constexpr Vec2 kLandscape{844, 390};

void KeepOnScreen(benchmark::State& state, bool bubbleUp) {
    Engine engine;
    if (!bench::LoadGameLevel(state, engine)) return;
    engine.input().SetScreenSize(kLandscape);
    engine.StepFrames(5);
    if (bubbleUp) {
        SceneObject* guide = engine.scene().Find("Guide");
        SceneObject* bubble = engine.scene().Find("Guide/FirstSpeech");
        if (!guide || !bubble) {
            state.SkipWithError("the level has no Guide/FirstSpeech");
            return;
        }
        guide->SetActive(true);
        bubble->SetActive(true);
        engine.StepFrames(2);
    }
    for (auto _ : state) KeepWorldCanvasesOnScreen(engine.ui(), engine.scene(), kLandscape);
}

void BM_KeepOnScreenWithTheBubbleUp(benchmark::State& state) {
    KeepOnScreen(state, true);
}
void BM_KeepOnScreenWithNoBubble(benchmark::State& state) {
    KeepOnScreen(state, false);
}
BENCHMARK(BM_KeepOnScreenWithTheBubbleUp);
BENCHMARK(BM_KeepOnScreenWithNoBubble);

}  // namespace
}  // namespace tt
