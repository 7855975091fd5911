// Our tween manager against tweeny, a header-only tweening library, on the same
// work: 10,000 objects each scale towards 2 over 600 frames with an out-quad
// ease, started and then advanced frame by frame, each frame's value written
// to the object's transform. Both read the start scale at the start and both
// hold their targets by handle, so a destroyed object is skipped, not touched.
// One iteration is the whole life of all 10,000 tweens; the ratio is printed at
// the end of the run.
// clang-format off
#include <cstdint>  // tweeny's headers use the fixed-width types without including them
#include <tweeny/tweeny.h>
// clang-format on

#include <vector>

#include "peer_ratio.h"
#include "platform/base/handle.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

constexpr int kTweens = 10'000;
constexpr int kFrames = 600;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSeconds = kFrames * kStep;

std::vector<SceneObject*> MakeObjects(Engine& engine) {
    std::vector<SceneObject*> objects;
    objects.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) objects.push_back(engine.scene().CreateObject("Pop"));
    return objects;
}

void ResetScales(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) o->SetLocalScale(Vec3::One());
}

// Every run counts the same items: each tween on each frame.
void CountTweenFrames(benchmark::State& state, const std::vector<SceneObject*>& objects) {
    benchmark::DoNotOptimize(objects.back()->localScale());
    state.SetItemsProcessed(state.iterations() * kTweens * kFrames);
}

// tweeny's counterpart of our Scale(2, kSeconds) with the out-quad ease.
using ScaleTween = tweeny::tween<float, float, float>;
ScaleTween MakeScaleTween(const SceneObject& o) {
    const Vec3 s = o.localScale();
    return tweeny::from(s.x, s.y, s.z)
        .to(2.0f, 2.0f, 2.0f)
        .during(kFrames)
        .via(tweeny::easing::quadraticOut);
}

void BM_ScaleTweens_Ours(benchmark::State& state) {
    Engine engine;
    const std::vector<SceneObject*> objects = MakeObjects(engine);
    TweenManager& tweens = engine.tweens();
    for (auto _ : state) {
        for (SceneObject* o : objects) tweens.Scale(*o, 2.0f, kSeconds).SetEase(Ease::OutQuad);
        for (int f = 0; f < kFrames; ++f) tweens.Advance(kStep);
        state.PauseTiming();
        // A frame's float sum may end a hair short of the duration.
        for (SceneObject* o : objects) tweens.Kill(*o);
        tweens.Advance(0);
        ResetScales(objects);
        state.ResumeTiming();
    }
    CountTweenFrames(state, objects);
}
BENCHMARK(BM_ScaleTweens_Ours)->Unit(benchmark::kMillisecond);

void BM_ScaleTweens_Tweeny(benchmark::State& state) {
    Engine engine;
    const std::vector<SceneObject*> objects = MakeObjects(engine);
    struct Entry {
        Handle<SceneObject> target;
        ScaleTween tween;
    };
    std::vector<Entry> tweens;
    tweens.reserve(kTweens);
    for (auto _ : state) {
        for (SceneObject* o : objects) tweens.push_back({o, MakeScaleTween(*o)});
        for (int f = 0; f < kFrames; ++f) {
            for (Entry& e : tweens) {
                SceneObject* o = e.target.get();
                if (!o) continue;
                const auto& v = e.tween.step(1);
                o->SetLocalScale({v[0], v[1], v[2]});
            }
        }
        state.PauseTiming();
        tweens.clear();
        ResetScales(objects);
        state.ResumeTiming();
    }
    CountTweenFrames(state, objects);
}
BENCHMARK(BM_ScaleTweens_Tweeny)->Unit(benchmark::kMillisecond);

// The same with raw pointers: what tweeny costs when nothing checks that the
// object still exists (a destroyed one would be written through a dangling pointer).
void BM_ScaleTweens_TweenyRawPointers(benchmark::State& state) {
    Engine engine;
    const std::vector<SceneObject*> objects = MakeObjects(engine);
    std::vector<ScaleTween> tweens;
    tweens.reserve(kTweens);
    for (auto _ : state) {
        for (SceneObject* o : objects) tweens.push_back(MakeScaleTween(*o));
        for (int f = 0; f < kFrames; ++f) {
            for (size_t i = 0; i < tweens.size(); ++i) {
                const auto& v = tweens[i].step(1);
                objects[i]->SetLocalScale({v[0], v[1], v[2]});
            }
        }
        state.PauseTiming();
        tweens.clear();
        ResetScales(objects);
        state.ResumeTiming();
    }
    CountTweenFrames(state, objects);
}
BENCHMARK(BM_ScaleTweens_TweenyRawPointers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt

int main(int argc, char** argv) {
    constexpr double kTweenFrames = double{tt::kTweens} * tt::kFrames;
    return tt::bench::RunWithRatios(
        argc, argv,
        {{"BM_ScaleTweens_Ours", "BM_ScaleTweens_Tweeny", kTweenFrames, "tween and frame"},
         {"BM_ScaleTweens_Ours", "BM_ScaleTweens_TweenyRawPointers", kTweenFrames,
          "tween and frame"}});
}
