/*
 * Generates a scene in code from coloured primitive shapes. BuildDemoScene first places a fixed
 * set of 97 objects, then adds trees and rock groups, three objects at a time, while the requested
 * count leaves room. Every object goes through one Builder, whose running count ends the filling
 * and whose fixed-seed number sequence gives the same layout on each run. Two small components
 * move the character and its stack from the engine's clock.
 */
#include "app/desktop/demo_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/visual.h"

namespace tt::desktop {
namespace {

// Walks the character around the island so that shadows and the stack move.
class DemoWalker : public ComponentOf<DemoWalker> {
public:
    TT_COMPONENT(DemoWalker);
    float radius = 6;
    void Update() override {
        // The angle is taken from the clock rather than summed per frame, so the path does not
        // depend on the frame rate.
        float t = static_cast<float>(engine().time().time()) * 0.35f;
        object().SetPosition({radius * std::cos(t), 0, radius * std::sin(t)});
        // The forward vector is the derivative of the position: at t = 0 the character stands at
        // (radius, 0, 0) and looks towards +z.
        object().SetRotation(Quat::LookRotation({-std::sin(t), 0, std::cos(t)}));
    }
};

// Leans a stack from side to side, as the carried stack does while walking.
class DemoSway : public ComponentOf<DemoSway> {
public:
    TT_COMPONENT(DemoSway);
    float phase = 0;
    void Update() override {
        float t = static_cast<float>(engine().time().time());
        // Only the stack's own object turns; its pieces are children and follow, so the higher
        // ones swing further.
        object().SetLocalEulerAngles({0, 0, 4.0f * std::sin(t * 3.0f + phase)});
    }
};

class Builder {
public:
    explicit Builder(Scene& scene) : scene_(scene) {}

    // The position is relative to the parent, or to the world without one. With Shape::None the
    // object gets no visual and its size and colour are ignored, but it still counts.
    SceneObject* Add(const std::string& name, SceneObject* parent, Shape shape, Vec3 position,
                     Vec3 size, Color color, bool castShadow = true) {
        SceneObject* o = scene_.CreateObject(name, parent);
        o->SetLocalPosition(position);
        if (shape != Shape::None) {
            auto v = std::make_unique<Visual>();
            v->shape = shape;
            v->size = size;
            v->color = color;
            v->castShadow = castShadow;
            o->SetVisual(std::move(v));
        }
        ++count_;
        return o;
    }
    int count() const { return count_; }
    float Next() {  // deterministic 0..1 (splitmix; a plain LCG lines the trees up)
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 /
        // 16777216 and never 1.
        return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
    }

private:
    Scene& scene_;
    int count_ = 0;
    uint64_t state_ = 7;
};

void AddIsland(Builder& b, Vec3 centre, float diameter, const std::string& name) {
    SceneObject* island = b.Add(name, nullptr, Shape::Cylinder, centre + Vec3{0, -0.6f, 0},
                                {diameter, 1.2f, diameter}, {0.93f, 0.84f, 0.62f}, false);
    // Placed from the island's middle, the grass tops out at -0.6 + 0.55 + 0.1 = 0.05, just above
    // the sand's top at 0, so the two surfaces do not coincide.
    b.Add("Grass", island, Shape::Cylinder, {0, 0.55f, 0}, {diameter - 2.5f, 0.2f, diameter - 2.5f},
          {0.45f, 0.74f, 0.36f}, false);
}

void AddHouse(Builder& b, Vec3 at, Color wall) {
    SceneObject* house =
        b.Add("House", nullptr, Shape::Box, at + Vec3{0, 1.0f, 0}, {3, 2, 3}, wall);
    // Offsets count from the middle of the walls, 1.0 above the ground: the roof's base is at 1.8
    // - 0.8 = 1.0, right on the wall tops.
    b.Add("Roof", house, Shape::Cone, {0, 1.8f, 0}, {3.6f, 1.6f, 3.6f}, {0.80f, 0.33f, 0.28f});
    b.Add("Door", house, Shape::Box, {0, -0.4f, -1.52f}, {0.7f, 1.2f, 0.06f}, {0.45f, 0.30f, 0.2f});
    b.Add("Window", house, Shape::Box, {-1.52f, 0.2f, 0}, {0.06f, 0.6f, 0.6f}, {0.7f, 0.9f, 1.0f});
    b.Add("Window", house, Shape::Box, {1.52f, 0.2f, 0}, {0.06f, 0.6f, 0.6f}, {0.7f, 0.9f, 1.0f});
}

// Must add exactly three objects, because the filling loop in BuildDemoScene reserves room for
// three.
void AddTree(Builder& b, Vec3 at, float scale) {
    SceneObject* tree = b.Add("Tree", nullptr, Shape::Cylinder, at + Vec3{0, 0.6f * scale, 0},
                              Vec3{0.3f, 1.2f, 0.3f} * scale, {0.50f, 0.34f, 0.22f});
    b.Add("Leaves", tree, Shape::Sphere, Vec3{0, 1.0f, 0} * scale, Vec3{1.5f, 1.4f, 1.5f} * scale,
          {0.28f, 0.62f, 0.30f});
    b.Add("Leaves", tree, Shape::Sphere, Vec3{0.3f, 1.6f, 0.1f} * scale,
          Vec3{1.0f, 0.9f, 1.0f} * scale, {0.32f, 0.68f, 0.33f});
}

}  // namespace

int BuildDemoScene(Scene& scene, int objectCount) {
    Builder b(scene);
    SceneObject* camera = b.Add("Main Camera", nullptr, Shape::None, {0, 21, -19}, {}, {});
    camera->SetTag("MainCamera");
    camera->LookAt({0, 0, 3});

    AddIsland(b, {0, 0, 0}, 34, "Island");
    AddIsland(b, {4, 0, 38}, 26, "Second Island");
    b.Add("Bridge", nullptr, Shape::Box, {2, -0.05f, 19}, {3, 0.3f, 8}, {0.62f, 0.45f, 0.3f});

    // The character with its stack.
    SceneObject* player = b.Add("Player", nullptr, Shape::None, {}, {}, {});
    // The walker sets the height to 0 every frame, so the body parts carry their own heights as
    // children.
    player->AddComponent<DemoWalker>();
    b.Add("Body", player, Shape::Capsule, {0, 0.9f, 0}, {0.8f, 1.8f, 0.8f}, {0.25f, 0.45f, 0.85f});
    b.Add("Head", player, Shape::Sphere, {0, 2.05f, 0}, {0.6f, 0.6f, 0.6f}, {0.96f, 0.80f, 0.66f});
    SceneObject* stack = b.Add("Stack", player, Shape::None, {0, 1.0f, -0.65f}, {}, {});
    stack->AddComponent<DemoSway>();
    for (int i = 0; i < 10; ++i)
        b.Add("Wood", stack, Shape::Box, {0, 0.25f * static_cast<float>(i), 0}, {0.8f, 0.22f, 0.4f},
              i % 2 ? Color{0.72f, 0.50f, 0.30f} : Color{0.66f, 0.45f, 0.26f});

    // A pile of money bundles.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int z = 0; z < 3; ++z)
                b.Add("Money", nullptr, Shape::Box,
                      {8 + 0.9f * static_cast<float>(x), 0.15f + 0.32f * static_cast<float>(y),
                       -5 + 0.6f * static_cast<float>(z)},
                      {0.8f, 0.3f, 0.5f}, {0.35f, 0.78f, 0.40f});

    // Houses on a ring, then trees and rocks until the count is reached.
    const Color walls[] = {{0.95f, 0.92f, 0.84f}, {0.98f, 0.85f, 0.60f}, {0.80f, 0.88f, 0.95f}};
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) / 6.0f * 2 * kPi + 0.4f;
        AddHouse(b, {11 * std::cos(a), 0, 11 * std::sin(a)}, walls[i % 3]);
    }
    for (int i = 0; i < 4; ++i)
        AddHouse(b, {-6.0f + 4.0f * static_cast<float>(i), 0, 42}, walls[i % 3]);
    // Asking for 200 gives 97 + 34 * 3 = 199; asking for fewer than 100 still gives the fixed 97.
    while (b.count() + 3 <= objectCount) {
        bool second = b.Next() < 0.35f;
        float a = b.Next() * 2 * kPi;
        // The square root spreads the places evenly over the disc: a quarter of the draws fall
        // within half the radius, which is a quarter of the area. The limits stay 2 inside each
        // island's edge.
        float r = (second ? 11.0f : 15.0f) * std::sqrt(b.Next());
        Vec3 at = second ? Vec3{4 + r * std::cos(a), 0, 38 + r * std::sin(a)}
                         : Vec3{r * std::cos(a), 0, r * std::sin(a)};
        if (b.Next() < 0.7f) {
            AddTree(b, at, 0.7f + 0.6f * b.Next());
        } else {
            for (int k = 0; k < 3; ++k)
                b.Add("Rock", nullptr, Shape::Sphere,
                      at + Vec3{0.4f * static_cast<float>(k), 0.1f, 0},
                      Vec3{0.6f, 0.4f, 0.5f} * (0.6f + b.Next()), {0.6f, 0.6f, 0.62f});
        }
    }
    return b.count();
}

}  // namespace tt::desktop
