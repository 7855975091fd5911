#include "app/bot/bridge_routes.h"

#include "app/bot/world_view.h"

#include <cmath>

#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "sites/construction.h"

namespace tt::bot {
namespace {

constexpr uint64_t kSurveyFrames = 120;
constexpr float kPastTheEnd = 1.0f;  // the ends lie this far beyond the deck, on land
constexpr float kOnTheLine = 0.35f;  // close enough to the middle line to walk along it

float Flat(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Where `p` lies along a-b: 0 at a, 1 at b.
float Along(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 d = b - a;
    const float length2 = d.x * d.x + d.z * d.z;
    return length2 > 1e-6f ? ((p.x - a.x) * d.x + (p.z - a.z) * d.z) / length2 : 0.0f;
}

float OffLine(Vec3 p, Vec3 a, Vec3 b) {
    const float t = Along(p, a, b);
    const Vec3 on = a + (b - a) * t;
    return Flat(p - on);
}

}  // namespace

void BridgeRoutes::Survey(Engine& engine) {
    surveyed_ = true;
    surveyedAt_ = engine.time().frameCount();
    bridges_.clear();
    std::vector<Construction*> sites;
    CollectAll(engine.scene(), sites);
    for (Construction* site : sites) {
        SceneObject* built = site->builtObject.get();
        BoxVolume* deck = built ? built->GetComponent<BoxVolume>() : nullptr;
        if (!deck || deck->isTrigger) continue;
        // A bridge is long and narrow: its ends are along its longer side.
        const Aabb box = deck->bounds();
        const Vec3 mid = (box.min + box.max) * 0.5f;
        const Vec3 half = (box.max - box.min) * 0.5f;
        Bridge b;
        b.volume = deck;
        if (half.x >= half.z) {
            b.a = {box.min.x - kPastTheEnd, 0, mid.z};
            b.b = {box.max.x + kPastTheEnd, 0, mid.z};
        } else {
            b.a = {mid.x, 0, box.min.z - kPastTheEnd};
            b.b = {mid.x, 0, box.max.z + kPastTheEnd};
        }
        bridges_.push_back(b);
    }
}

Vec3 BridgeRoutes::Route(Engine& engine, Vec3 player, Vec3 goal) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    for (const Bridge& bridge : bridges_) {
        const BoxVolume* deck = bridge.volume.get();
        if (!deck || !deck->object().activeInHierarchy()) continue;
        const float from = Along(player, bridge.a, bridge.b);
        const float to = Along(goal, bridge.a, bridge.b);
        // Only a way from one side of the bridge's span to the other crosses it.
        if (!((from < 0.5f && to > 1.0f) || (from > 0.5f && to < 0.0f))) continue;
        const Vec3 nearEnd = from < 0.5f ? bridge.a : bridge.b;
        const Vec3 farEnd = from < 0.5f ? bridge.b : bridge.a;
        const bool onIt =
            OffLine(player, bridge.a, bridge.b) < kOnTheLine && from > -0.05f && from < 1.05f;
        if (!onIt) return nearEnd;
        return farEnd;
    }
    return goal;
}

}  // namespace tt::bot
