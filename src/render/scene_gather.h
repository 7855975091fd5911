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
// Cylinders whose top is a ring (see BuildRingTopCylinder), by the hole's
// share of the radius in 64ths, rounded down.
constexpr int kRingTopKeyBase = 1000;
constexpr int kRingTopSteps = 64;
int RingTopKeyFor(float innerRatio);
float RingTopRatioOf(int meshKey);

struct DrawItem {
    const void* source = nullptr;  // the visual it was made from, the same each frame
    int meshKey = 0;
    Instance instance;
    Vec3 centre;  // of the bounding sphere, world space
    float radius = 0;
    bool castShadow = true;
    bool transparent = false;
    float sortDepth = 0;  // filled in by the renderer: distance along the view
    int drawKey = 0;      // filled in by the renderer: mesh and level of detail
    int shadowKey = 0;    // the same for the shadow map
    bool ground = false;  // filled in by the renderer: a wide flat disc, drawn after the rest
};

// Draw keys are mesh keys with the level of detail in the low bits.
constexpr int DrawKeyOf(int meshKey, int detail) {
    return meshKey * 4 + detail;
}

// Islands are stacks of flat cylinders (shallows, beach, grass), each
// covering much of the screen, and a software rasteriser pays for every pixel
// of each even where the depth test then hides it. Gives a cylinder whose top
// is covered by a narrower one standing on it (same axis, both upright and
// opaque, the narrower reaching from at or below that top to at or above it,
// the camera above both) the draw key of a ring-topped cylinder: the camera
// sees the narrower one wherever the hole is, so the picture stays the same.
// Also marks the wide flat discs among them as ground (see DrawItem::ground).
// `opaque` holds this frame's visible opaque items with draw keys and sort
// depths set; `scratch` is reused between frames.
struct CoveredDisc {
    DrawItem* item;
    float radius, bottom, top;
};
void HollowCoveredDiscs(const std::vector<DrawItem*>& opaque, Vec3 eye, float pixelsPerMetreAtOne,
                        float nearPlane, std::vector<CoveredDisc>& scratch);

// The sea grid (see BuildGrid: cells a side, its lines bunched up towards
// the middle as the sea's vertex program places them) laid out `extent`
// metres around `centre` at the water's height. Fills `indices` with the
// triangles of the cells not wholly inside a disc that reaches from below the
// water to above it: an opaque solid hides the sea inside it from a camera
// outside it, and a software rasteriser still pays a depth test for every
// hidden pixel. Returns the number of cells left out.
int UncoveredSeaCells(int cells, Vec3 centre, float extent, Vec3 eye,
                      const std::vector<CoveredDisc>& discs, std::vector<uint16_t>& indices);

// Every visual of every object active in the hierarchy, in hierarchy order.
void GatherVisuals(const Scene& scene, std::vector<DrawItem>& out);

struct Frustum {
    float planes[6][4];  // inward normals and distances
    static Frustum FromMatrix(const Mat4& viewProjection);
    bool IntersectsSphere(Vec3 centre, float radius) const;
};

}  // namespace tt::render
