// Turns the scene's visuals into per-instance draw data: world and normal
// matrices, colour, bounds, and which mesh each needs. No OpenGL here.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/scene/visual.h"

namespace tt {
class Scene;
}

namespace tt::render {

// As the vertex shader reads it: attributes 2-9, 128 bytes.
struct Instance {
    float model[16];
    float normal[12];  // three columns of the normal matrix; normal[3] is 1 for unlit
    float color[4];
};

// Meshes are keyed by shape; capsules also by their proportions, so that their
// caps stay round however they are stretched.
int MeshKeyFor(Shape shape, const Mat4& world);
constexpr int kCapsuleKeyBase = 100;
float CapsuleProportionOf(int meshKey);  // height over diameter of a capsule key

struct DrawItem {
    int meshKey = 0;
    Instance instance;
    Vec3 centre;  // of the bounding sphere, world space
    float radius = 0;
    bool castShadow = true;
    bool transparent = false;
    float sortDepth = 0;  // filled in by the renderer: distance along the view
    int drawKey = 0;      // filled in by the renderer: mesh and level of detail
    int shadowKey = 0;    // the same for the shadow map
};

// Every visual of every object active in the hierarchy, in hierarchy order.
void GatherVisuals(const Scene& scene, std::vector<DrawItem>& out);

struct Frustum {
    float planes[6][4];  // inward normals and distances
    static Frustum FromMatrix(const Mat4& viewProjection);
    bool IntersectsSphere(Vec3 centre, float radius) const;
};

}  // namespace tt::render
