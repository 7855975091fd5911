// A wobbling back stack behind a character that walks in a circle: the cost of
// one frame of the stack's followers, and of one placement pass (what every
// arrival costs: the stacker looks at each item and leaves the wobbling ones).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "carrying/stacker.h"
#include "carrying/wobblinger.h"
#include "core/game_controller.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

struct WobblingStack {
    explicit WobblingStack(int count) {
        Scene& scene = engine.scene();
        auto* gc = scene.CreateObject("GameController")->AddComponent<GameController>();
        gc->wobbleStackersCollector = scene.CreateObject("WobbleStacks");
        character = scene.CreateObject("Character");
        SceneObject* back = scene.CreateObject("Back", character);
        back->SetLocalPosition({0, 1, -0.5f});
        stacker = character->AddComponent<Stacker>();
        stacker->collector = scene.CreateObject("Collector", character);
        stacker->tempCollector = back;
        stacker->followStartPoint = back;
        stacker->haveWobblinger = true;
        stacker->distanceEachBox_Y = 0.2f;
        engine.Step();  // Start: the collector leaves the character
        for (int i = 0; i < count; ++i) {
            SceneObject* item = scene.CreateObject("Wood" + std::to_string(i));
            auto* w = item->AddComponent<Wobblinger>();
            w->followSpeed = 25;
            w->multiplier = 0.5f;
            w->minFixedFollowSpeed = 4;
            w->rotationSpeed = 10;
            // Placed in its slot, as at the end of its arrival jump.
            item->SetParent(stacker->collector.get(), false);
            item->SetLocalPosition(stacker->SlotOffset(i));
            w->SetUpWobblinger(back, stacker->distanceEachBox_Y);
        }
        engine.Step();
    }
    void Walk() {
        angle += 0.02f;
        character->SetPosition({5 * std::cos(angle), 0, 5 * std::sin(angle)});
        character->SetEulerAngles({0, angle * 57.3f, 0});
    }

    Engine engine;
    SceneObject* character = nullptr;
    Stacker* stacker = nullptr;
    float angle = 0;
};

// One whole engine frame of a scene that holds only the stack and its carrier.
void BM_WobblingStackFrame(benchmark::State& state) {
    WobblingStack stack(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stack.Walk();
        stack.engine.Step();
    }
}
BENCHMARK(BM_WobblingStackFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame in which an item arrives: the frame plus one placement pass.
void BM_WobblingStackFrameWithPlacement(benchmark::State& state) {
    WobblingStack stack(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stack.Walk();
        stack.stacker->SetUpStacker(true);
        stack.engine.Step();
    }
}
BENCHMARK(BM_WobblingStackFrameWithPlacement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tt
