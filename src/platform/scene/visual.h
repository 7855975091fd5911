// What the renderer draws for an object: one primitive with a size and a
// colour. Compound shapes are children with visuals of their own.
#pragma once

#include "platform/base/math.h"

namespace tt {

enum class Shape { None, Box, Cylinder, Sphere, Capsule, Plane, Cone };

struct Visual {
    Shape shape = Shape::None;
    Vec3 size = Vec3::One();  // full extents in the object's frame, before its scale
    Vec3 offset;              // centre in the object's frame
    Color color;
    bool castShadow = true;
    bool unlit = false;  // water, sky cards and other flat colour
};

}  // namespace tt
