#include "platform/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {
// A step never goes further than this share of the radius, so the capsule's
// core cannot cross a wall of any thickness within one step.
constexpr float kStepShareOfRadius = 0.5f;
constexpr float kMinStep = 0.005f;
// Beyond this many steps a single move is cut coarser (a teleport through
// Move, a huge hitch); the time step's own limit keeps game moves far below.
constexpr int kMaxSteps = 2048;
constexpr int kResolveRounds = 4;
// Normals steeper than this count as ground (or ceiling).
constexpr float kFloorNormalY = 0.7f;
}  // namespace

void CharacterMover::Reflect(FieldVisitor& v) {
    Volume::Reflect(v);
    Field(v, "radius", radius);
    Field(v, "height", height);
    Field(v, "collisionMask", collisionMask);
}

void CharacterMover::OnEnable() {
    Volume::OnEnable();
    link_.Join(*this);
}

void CharacterMover::OnDisable() {
    link_.Leave();
    Volume::OnDisable();
}

WorldShape CharacterMover::ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const {
    return CapsuleAt(center, radius, height, position, rotation, scale);
}

void CharacterMover::Resolve(WorldShape& capsule) {
    for (int round = 0; round < kResolveRounds; ++round) {
        bool pushed = false;
        for (const PhysicsWorld::Solid& s : solids_) {
            Vec3 n;
            float depth;
            if (!Penetration(capsule, s.shape, &n, &depth)) continue;
            capsule.center += n * depth;
            pushed = true;
            if (n.y > kFloorNormalY) {
                below_ = true;
            } else if (n.y < -kFloorNormalY) {
                above_ = true;
            } else {
                sides_ = true;
            }
            if (std::find(hit_.begin(), hit_.end(), s.volume) == hit_.end())
                hit_.push_back(s.volume);
        }
        if (!pushed) return;
    }
}

void CharacterMover::Move(Vec3 delta) {
    if (!isActiveAndEnabled()) return;
    const float length = delta.Length();
    if (!std::isfinite(length)) {
        if (!warnedBadMove_)
            log::Warning("CharacterMover on '" + object().path() +
                         "': ignored a move by a vector that is not finite.");
        warnedBadMove_ = true;
        return;
    }
    SceneObject& o = object();
    const Vec3 start = o.position();
    WorldShape capsule = ShapeAt(start, o.rotation(), o.lossyScale());
    const Vec3 startCenter = capsule.center;
    below_ = sides_ = above_ = false;
    hit_.clear();

    PhysicsWorld& world = engine().physics();
    WorldShape end = capsule;
    end.center += delta;
    solids_.clear();
    world.CollectSolids(capsule.Bounds().Union(end.Bounds()).Expanded(0.05f), collisionMask, o,
                        solids_);

    const float maxStep = std::max(capsule.radius * kStepShareOfRadius, kMinStep);
    const int steps = std::clamp(static_cast<int>(std::ceil(length / maxStep)), 1, kMaxSteps);
    const Vec3 step = delta / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        capsule.center += step;
        if (!solids_.empty()) Resolve(capsule);
    }

    const Vec3 moved = capsule.center - startCenter;
    if (moved.SquaredLength() > 0) o.SetPosition(start + moved);
    for (Volume* v : hit_) world.ReportHit(*this, *v);
}

}  // namespace tt
