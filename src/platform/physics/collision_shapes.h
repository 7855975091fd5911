// Volume shapes placed in the world and the tests between them: overlap for
// trigger contacts and queries, penetration for the character mover. Internal
// to the physics module; game code talks to volumes and the physics world.
#pragma once

#include <cstdint>

#include "platform/base/math.h"

namespace tt {

// Axis-aligned bounds in world space.
struct Aabb {
    Vec3 min;
    Vec3 max;

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Aabb Expanded(float by) const { return {min - Vec3(by, by, by), max + Vec3(by, by, by)}; }
    Aabb Union(const Aabb& o) const;
    bool operator==(const Aabb&) const = default;
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// A shape in world space. Boxes are oriented; a capsule is the set of points
// within `radius` of the segment centre ± axis * halfSegment.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center;  // box and sphere centre, capsule segment middle
    Vec3 axes[3] = {Vec3::Right(), Vec3::Up(),
                    Vec3::Forward()};  // box axes; axes[1] is a capsule's axis
    Vec3 half;                         // box half extents along its axes
    float radius = 0;                  // sphere and capsule
    float halfSegment = 0;             // capsule: half length of its inner segment

    Aabb Bounds() const;
    Vec3 segmentA() const { return center - axes[1] * halfSegment; }
    Vec3 segmentB() const { return center + axes[1] * halfSegment; }
};

WorldShape MakeBox(Vec3 center, Quat rotation, Vec3 halfExtents);
WorldShape MakeSphere(Vec3 center, float radius);
// `height` is the whole length, caps included (at least 2 * radius).
WorldShape MakeCapsule(Vec3 center, Vec3 axis, float radius, float height);

// True when the shapes overlap or lie within `margin` of each other. Touching counts.
bool Overlap(const WorldShape& a, const WorldShape& b, float margin = 0);

// For a capsule or sphere `mover` that overlaps `other`: the unit direction
// and the distance that move `mover` out of it. False when they do not overlap.
bool Penetration(const WorldShape& mover, const WorldShape& other, Vec3* normal, float* depth);

}  // namespace tt
