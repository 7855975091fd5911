/*
 * Ties a volume to the physics world and turns its local fields into world-space shapes. Enabling
 * adds it to the world, which sets world_; disabling or destroying removes it. Shape and bounds
 * requests first ask the world for what it last made, and otherwise compute afresh through
 * ShapeAt, which each shape type supplies.
 */
#include "platform/physics/volume.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {
float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}
}  // namespace

// Membership is not copied: the world's record points at the original, so a copy sharing its slot
// would remove the original's record.
Volume::Volume(const Volume& other)
    : Component(other), isTrigger(other.isTrigger), center(other.center) {}

Volume::~Volume() {
    // Remove clears world_, so this does nothing after OnDisable has run.
    if (world_) world_->Remove(*this);
}

WorldShape Volume::worldShape() const {
    const SceneObject& o = object();
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    const Vec3 s = o.lossyScale();
    // Most volumes stand still: the world's shape of the last step is this
    // very shape while the pose and fields it was made from are unchanged.
    if (world_)
        if (const PhysicsWorld::Made* made = world_->MadeFrom(*this, p, q, s)) return made->shape;
    return ShapeAt(p, q, s);
}

Aabb Volume::bounds() const {
    const SceneObject& o = object();
    if (world_)
        if (const PhysicsWorld::Made* made =
                world_->MadeFrom(*this, o.position(), o.rotation(), o.lossyScale()))
            return made->bounds;
    return worldShape().Bounds();
}

const std::string& Volume::tag() const {
    return object().tag();
}
bool Volume::CompareTag(std::string_view tag) const {
    return object().CompareTag(tag);
}
int Volume::layer() const {
    return object().layer();
}

void Volume::Reflect(FieldVisitor& v) {
    Field(v, "isTrigger", isTrigger);
    Field(v, "center", center);
}

void Volume::OnEnable() {
    engine().physics().Add(*this);
}

void Volume::OnDisable() {
    if (world_) world_->Remove(*this);
}

// --- shapes ---------------------------------------------------------------

void BoxVolume::Reflect(FieldVisitor& v) {
    Volume::Reflect(v);
    Field(v, "halfExtents", halfExtents);
}

WorldShape BoxVolume::ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const {
    // Scaled before rotating: center (1, 0, 0) at scale (2, 1, 1) lies 2 units along the object's
    // own turned x axis.
    Vec3 c = position + rotation * Scale(scale, center);
    return MakeBox(c, rotation, Scale(halfExtents, scale));
}

void SphereVolume::Reflect(FieldVisitor& v) {
    Volume::Reflect(v);
    Field(v, "radius", radius);
}

WorldShape SphereVolume::ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const {
    Vec3 c = position + rotation * Scale(scale, center);
    // A sphere cannot stretch, so the largest absolute scale wins: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    return MakeSphere(c, radius * std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z)));
}

void CapsuleVolume::Reflect(FieldVisitor& v) {
    Volume::Reflect(v);
    Field(v, "radius", radius);
    Field(v, "height", height);
}

WorldShape CapsuleVolume::ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const {
    return CapsuleAt(center, radius, height, position, rotation, scale);
}

WorldShape CapsuleAt(Vec3 center, float radius, float height, Vec3 position, Quat rotation,
                     Vec3 scale) {
    Vec3 c = position + rotation * Scale(scale, center);
    // Width follows the larger of x and z, length follows y alone: radius 0.5 and height 2 at
    // scale (2, 3, -1) become 1 and 6.
    return MakeCapsule(c, rotation * Vec3::Up(), radius * MaxAbs(scale.x, scale.z),
                       height * std::fabs(scale.y));
}

}  // namespace tt
