// Cost of the physics step (frame phase 2) and of the queries the game makes
// every frame. The level is a field of volumes at a fixed density (about one
// per 4 square units, like a busy island); the series grows the field, so the
// step's cost should grow about linearly with the number of volumes. 100
// moving bodies wander through it, entering and leaving triggers. Objects
// report their own moves, so the step's cost follows what moved and the
// time per volume (ns_per_volume) falls as the field grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/base/random.h"
#include "platform/physics/body.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

constexpr float kAreaPerVolume = 4.0f;
constexpr int kBodies = 100;

struct Field {
    Engine engine;
    std::vector<SceneObject*> bodies;
    std::vector<Vec3> homes;
    float side = 0;
    int frame = 0;

    explicit Field(int volumes) {
        Scene& scene = engine.scene();
        Random random(11);
        side = std::sqrt(volumes * kAreaPerVolume);
        // The ground: one large solid box under everything.
        SceneObject* ground = scene.CreateObject("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxVolume>()->halfExtents = {side * 0.5f, 0.5f, side * 0.5f};
        for (int i = 1; i < volumes; ++i) {
            SceneObject* o = scene.CreateObject("V");
            o->SetPosition({random.Range(-side * 0.5f, side * 0.5f), random.Range(0.0f, 1.0f),
                            random.Range(-side * 0.5f, side * 0.5f)});
            o->SetLayer(i % 8);
            if (i % 3 == 0) {
                auto* s = o->AddComponent<SphereVolume>();
                s->radius = random.Range(0.2f, 0.6f);
                s->isTrigger = i % 2 == 0;
            } else {
                o->SetEulerAngles({0, random.Range(0.0f, 90.0f), 0});
                auto* b = o->AddComponent<BoxVolume>();
                b->halfExtents = {random.Range(0.2f, 1.0f), 0.5f, random.Range(0.2f, 1.0f)};
                b->isTrigger = i % 2 == 0;
            }
        }
        for (int i = 0; i < kBodies; ++i) {
            SceneObject* o = scene.CreateObject("Body");
            Vec3 home{random.Range(-side * 0.4f, side * 0.4f), 0.5f,
                      random.Range(-side * 0.4f, side * 0.4f)};
            o->SetPosition(home);
            o->AddComponent<Body>();
            o->AddComponent<SphereVolume>()->isTrigger = true;
            bodies.push_back(o);
            homes.push_back(home);
        }
        engine.physics().Step(scene, 1.0f / 60.0f);
    }

    // Each body walks a circle of radius 6 at about 5 units per second.
    void MoveBodies() {
        ++frame;
        for (int i = 0; i < kBodies; ++i) {
            float a = (frame + i * 7) * (5.0f / 60.0f / 6.0f);
            bodies[i]->SetPosition(homes[i] + Vec3(std::cos(a) * 6, 0, std::sin(a) * 6));
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    const int volumes = static_cast<int>(state.range(0));
    Field field(volumes);
    PhysicsWorld& physics = field.engine.physics();
    Scene& scene = field.engine.scene();
    size_t calls = 0, pairs = 0;
    for (auto _ : state) {
        field.MoveBodies();
        physics.Step(scene, 1.0f / 60.0f);
        calls += physics.lastStepStats().calls;
        pairs += physics.lastStepStats().pairsTested;
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["volumes"] = static_cast<double>(physics.volumeCount());
    state.counters["ns_per_volume"] = benchmark::Counter(
        steps * volumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pairs_per_step"] = pairs / steps;
    state.counters["calls_per_step"] = calls / steps;
    state.counters["contacts"] = static_cast<double>(physics.contactCount());
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(30000)
    ->Arg(40000)
    ->Arg(80000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The walking character's per-frame queries: the forward probe box, the
// ground-check sphere and the two mover moves (joystick, then gravity).
void BM_CharacterFrame(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    Scene& scene = field.engine.scene();
    SceneObject* player = scene.CreateObject("Player");
    player->SetPosition({0, 0, 0});
    auto* mover = player->AddComponent<CharacterMover>();
    mover->center = {0, 1, 0};
    PhysicsWorld& physics = field.engine.physics();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Vec3 p = player->position();
        Vec3 dir{std::cos(frame * 0.01f), 0, std::sin(frame * 0.01f)};
        bool ahead = physics.OverlapBox(p + dir * 0.6f, {0.2f, 0.2f, 0.2f}, LayerBit(0));
        bool grounded = physics.OverlapSphere(p, 0.4f, LayerBit(0));
        benchmark::DoNotOptimize(ahead);
        benchmark::DoNotOptimize(grounded);
        mover->Move(dir * (5.0f / 60.0f));
        mover->Move({0, -1.0f / 60.0f, 0});
        if (frame % 600 == 0) player->SetPosition({0, 0, 0});
    }
}
BENCHMARK(BM_CharacterFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tt
