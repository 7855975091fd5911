// Triangle meshes of the primitive shapes, built on the CPU. Every shape fits
// the unit box centred on the origin (size 1 on each axis), so a visual's size
// scales it; front faces wind counter-clockwise on screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/visual.h"

namespace tt::render {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles

    // Adds a triangle and turns it to face the way its vertices' normals point.
    void AddTriangle(uint16_t a, uint16_t b, uint16_t c);
    uint16_t AddVertex(Vec3 position, Vec3 normal);
};

MeshData BuildBox();
MeshData BuildPlane();                 // the xz square, facing up
MeshData BuildGrid(int cells);         // the same square cut into cells x cells quads
MeshData BuildCylinder(int segments);  // axis along y
// The same cylinder with a round hole of `innerRatio` of its radius in the top
// (the top is a ring): for a disc whose middle another one covers.
MeshData BuildRingTopCylinder(float innerRatio, int segments);
MeshData BuildCone(int segments);  // base at y = -0.5, apex at y = +0.5
MeshData BuildSphere(int segments, int rings);
// A capsule whose height is `heightOverDiameter` times its diameter (at least 1),
// squeezed into the unit box; its normals are stored so that they come out right
// once the size stretches it back.
MeshData BuildCapsule(float heightOverDiameter, int segments, int rings);
// Tessellation for a level of detail: 0 finest (filling much of the screen)
// to 3 coarsest (far away, or in the shadow map); empty for Shape::None.
MeshData BuildShape(Shape shape, int detail);
MeshData BuildCapsuleShape(float heightOverDiameter, int detail);
MeshData BuildRingTopShape(float innerRatio, int detail);
int CircleSegments(int detail);     // around a cylinder, cone or sphere at that level
constexpr int kDetailLevels = 4;    // draw keys keep it in two bits
bool HasDetailLevels(Shape shape);  // false for boxes and planes, which have one

}  // namespace tt::render
