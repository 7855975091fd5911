/*
 * Builds the primitive meshes, about one unit across and centred on the origin, as vertex lists
 * with 16-bit triangle indices. The builders add vertices with outward normals first and then join
 * them by index; AddTriangle settles the winding from those normals, so corners may be passed in
 * either order. Round shapes share helpers for walls, caps and surfaces of revolution. BuildShape
 * and its siblings at the end turn a detail level into segment and ring counts, level 0 being the
 * finest.
 */
#include "render/mesh_builder.h"

#include <algorithm>
#include <cassert>

namespace tt::render {

uint16_t MeshData::AddVertex(Vec3 position, Vec3 normal) {
    assert(vertices.size() < 65535 && "a primitive mesh must fit 16-bit indices");
    // Normals are normalised here, so callers may pass them at any nonzero length, as
    // AddRevolution does after scaling them.
    vertices.push_back({position, normal.Normalized()});
    return static_cast<uint16_t>(vertices.size() - 1);
}

void MeshData::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
    const MeshVertex& va = vertices[a];
    const MeshVertex& vb = vertices[b];
    const MeshVertex& vc = vertices[c];
    // Only the direction of this sum matters: it stands for the outward side. All three vertices
    // must already have their final normals. For BuildPlane's first triangle the cross product is
    // (0, -1, 0) against a sum of (0, 3, 0), so the dot product is -3 and the order is kept.
    Vec3 n = va.normal + vb.normal + vc.normal;
    // Left-handed axes: a triangle seen counter-clockwise from outside has a
    // geometric cross product pointing inwards.
    if (Dot(Cross(vb.position - va.position, vc.position - va.position), n) > 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

MeshData BuildBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each face gets four vertices of its own, 24 in all, because corners shared between faces
    // would need one normal for three directions and lose the hard edges.
    for (Vec3 n : normals) {
        // Two axes spanning the face.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // u is never parallel to n, so v is a unit vector too: for n = +x, u is +y and v is +z.
        // For other faces v's sign does not matter, since AddTriangle corrects the winding.
        Vec3 v = Cross(n, u);
        Vec3 c = n * 0.5f;
        uint16_t i0 = m.AddVertex(c - u * 0.5f - v * 0.5f, n);
        uint16_t i1 = m.AddVertex(c + u * 0.5f - v * 0.5f, n);
        uint16_t i2 = m.AddVertex(c + u * 0.5f + v * 0.5f, n);
        uint16_t i3 = m.AddVertex(c - u * 0.5f + v * 0.5f, n);
        m.AddTriangle(i0, i1, i2);
        m.AddTriangle(i0, i2, i3);
    }
    return m;
}

MeshData BuildPlane() {
    MeshData m;
    Vec3 up = Vec3::Up();
    uint16_t i0 = m.AddVertex({-0.5f, 0, -0.5f}, up);
    uint16_t i1 = m.AddVertex({0.5f, 0, -0.5f}, up);
    uint16_t i2 = m.AddVertex({0.5f, 0, 0.5f}, up);
    uint16_t i3 = m.AddVertex({-0.5f, 0, 0.5f}, up);
    m.AddTriangle(i0, i1, i2);
    m.AddTriangle(i0, i2, i3);
    return m;
}

// A flat unit square facing up, split into cells x cells quads with shared vertices. `cells` must
// be from 1 to 254: 255 would need 256 * 256 = 65536 vertices, one more than AddVertex accepts.
MeshData BuildGrid(int cells) {
    MeshData m;
    const Vec3 up = Vec3::Up();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m.AddVertex({static_cast<float>(x) / static_cast<float>(cells) - 0.5f, 0,
                         static_cast<float>(z) / static_cast<float>(cells) - 0.5f},
                        up);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Vertices lie row by row, cells + 1 to a row; a and b are neighbours along x, c and d
            // the same pair one row further in z. With 2 cells, the last quad has a = 4, b = 5, c
            // = 7, d = 8.
            auto a = static_cast<uint16_t>(z * (cells + 1) + x);
            auto b = static_cast<uint16_t>(a + 1);
            auto c = static_cast<uint16_t>(a + cells + 1);
            auto d = static_cast<uint16_t>(c + 1);
            m.AddTriangle(a, b, d);
            m.AddTriangle(a, d, c);
        }
    return m;
}

namespace {

// A flat disc at height y facing `normalY` (+1 or -1).
void AddCap(MeshData& m, int segments, float y, float normalY) {
    Vec3 n{0, normalY, 0};
    uint16_t centre = m.AddVertex({0, y, 0}, n);
    // The rim's first point is added again at the end, so each triangle can use the vertex just
    // before it and the fan closes without wrapping an index.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        uint16_t v = m.AddVertex({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n);
        if (i > 0) m.AddTriangle(centre, static_cast<uint16_t>(v - 1), v);
    }
}

}  // namespace

namespace {

// The wall of a cylinder: quads between the bottom and top rims.
void AddWall(MeshData& m, int segments) {
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 n{std::cos(a), 0, std::sin(a)};
        m.AddVertex({0.5f * n.x, -0.5f, 0.5f * n.z}, n);
        m.AddVertex({0.5f * n.x, 0.5f, 0.5f * n.z}, n);
    }
    for (int i = 0; i < segments; ++i) {
        // Bottom vertices have even indices and top ones odd, counted from zero, so the wall must
        // be the first thing added to the mesh. Segment 3 has b = 6 and gives triangles (6, 8, 7)
        // and (7, 8, 9).
        auto b = static_cast<uint16_t>(i * 2);
        m.AddTriangle(b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1));
        m.AddTriangle(static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                      static_cast<uint16_t>(b + 3));
    }
}

}  // namespace

MeshData BuildCylinder(int segments) {
    MeshData m;
    AddWall(m, segments);
    AddCap(m, segments, 0.5f, 1);
    AddCap(m, segments, -0.5f, -1);
    return m;
}

MeshData BuildRingTopCylinder(float innerRatio, int segments) {
    MeshData m;
    AddWall(m, segments);
    // The outer rim's vertices are the full cap's, so the ring's edge falls on
    // the same pixels as the whole disc's would.
    const Vec3 up = Vec3::Up();
    // The top is a flat ring from this radius out to 0.5, with nothing covering the hole: a ratio
    // of 0.6 leaves an opening of radius 0.3. At 0 the ring closes into a full disc, at 1 it has
    // no width.
    const float inner = 0.5f * std::clamp(innerRatio, 0.0f, 1.0f);
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        uint16_t outer = m.AddVertex({0.5f * std::cos(a), 0.5f, 0.5f * std::sin(a)}, up);
        uint16_t in = m.AddVertex({inner * std::cos(a), 0.5f, inner * std::sin(a)}, up);
        if (i > 0) {
            // Outer and inner vertices alternate, so the previous one on the same rim is two
            // indices back.
            m.AddTriangle(static_cast<uint16_t>(outer - 2), outer, in);
            m.AddTriangle(static_cast<uint16_t>(outer - 2), in, static_cast<uint16_t>(in - 2));
        }
    }
    AddCap(m, segments, -0.5f, -1);
    return m;
}

MeshData BuildCone(int segments) {
    MeshData m;
    // Slant normal of a cone of radius 0.5 and height 1.
    const float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        float am = 0.5f * (a0 + a1);
        uint16_t v0 = m.AddVertex({0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)},
                                  {nr * std::cos(a0), ny, nr * std::sin(a0)});
        uint16_t v1 = m.AddVertex({0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)},
                                  {nr * std::cos(a1), ny, nr * std::sin(a1)});
        // The tip has no single normal, so every segment has its own apex vertex, with the slant
        // normal of the segment's middle angle.
        uint16_t apex = m.AddVertex({0, 0.5f, 0}, {nr * std::cos(am), ny, nr * std::sin(am)});
        m.AddTriangle(v0, v1, apex);
    }
    AddCap(m, segments, -0.5f, -1);
    return m;
}

namespace {

// Rings of a surface of revolution given as (radius, y, normal radius, normal y)
// pairs from bottom to top, joined into quads.
struct Profile {
    float radius, y, nr, ny;
};

// Positions are divided by `squeeze` and normals multiplied by it, as normals need the inverse
// scale of positions. Scaling the finished mesh by `squeeze` thus restores the shape the rings
// describe. No component may be zero.
void AddRevolution(MeshData& m, const std::vector<Profile>& rings, int segments, Vec3 squeeze) {
    auto base = static_cast<uint16_t>(m.vertices.size());
    for (const Profile& p : rings) {
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vec3 pos{p.radius * std::cos(a), p.y, p.radius * std::sin(a)};
            Vec3 n{p.nr * std::cos(a), p.ny, p.nr * std::sin(a)};
            m.AddVertex(Scale(pos, Vec3{1 / squeeze.x, 1 / squeeze.y, 1 / squeeze.z}),
                        Scale(n, squeeze));
        }
    }
    const int stride = segments + 1;
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int i = 0; i < segments; ++i) {
            auto a = static_cast<uint16_t>(base + r * stride + i);
            auto b = static_cast<uint16_t>(a + 1);
            auto c = static_cast<uint16_t>(a + stride);
            auto d = static_cast<uint16_t>(c + 1);
            // A ring of radius zero is a pole, where all its points coincide. The triangle with an
            // edge on that ring would have no area, so each quad touching a pole keeps just its
            // other triangle.
            if (rings[r].radius > 1e-6f) m.AddTriangle(a, b, d);
            if (rings[r + 1].radius > 1e-6f) m.AddTriangle(a, d, c);
        }
    }
}

}  // namespace

MeshData BuildSphere(int segments, int rings) {
    std::vector<Profile> profile;
    for (int j = 0; j <= rings; ++j) {
        float t = -0.5f * kPi + kPi * static_cast<float>(j) / static_cast<float>(rings);
        float c = std::cos(t), s = std::sin(t);
        profile.push_back({j == 0 || j == rings ? 0.0f : 0.5f * c, 0.5f * s, c, s});
    }
    MeshData m;
    AddRevolution(m, profile, segments, Vec3::One());
    return m;
}

MeshData BuildCapsule(float heightOverDiameter, int segments, int rings) {
    // The capsule is laid out with radius 0.5 and height h, then squeezed to height 1. For h = 2
    // the hemisphere centres are at y = -0.5 and 0.5 and the ends at -1 and 1, which become -0.5
    // and 0.5. The ends look round only once the mesh is scaled by h along y.
    const float h = std::max(heightOverDiameter, 1.0f);  // in diameters
    const float r = 0.5f;
    const float half = 0.5f * h - r;  // centre of each hemisphere
    std::vector<Profile> profile;
    const int half_rings = std::max(rings / 2, 2);
    for (int j = 0; j <= half_rings; ++j) {
        float t = -0.5f * kPi + 0.5f * kPi * static_cast<float>(j) / static_cast<float>(half_rings);
        float c = std::cos(t), s = std::sin(t);
        profile.push_back({j == 0 ? 0.0f : r * c, -half + r * s, c, s});
    }
    // The equator is added a second time, at the upper centre. The quads between the two equators
    // form the straight wall, and both have horizontal normals, so the shading runs smoothly into
    // the ends.
    for (int j = 0; j <= half_rings; ++j) {
        float t = 0.5f * kPi * static_cast<float>(j) / static_cast<float>(half_rings);
        float c = std::cos(t), s = std::sin(t);
        profile.push_back({j == half_rings ? 0.0f : r * c, half + r * s, c, s});
    }
    MeshData m;
    AddRevolution(m, profile, segments, Vec3{1, h, 1});
    return m;
}

namespace {
// Both tables need an entry for every detail level: a missing one would be zero, and the builders
// divide by these counts.
constexpr int kSegments[kDetailLevels] = {44, 22, 14, 8};
constexpr int kRings[kDetailLevels] = {24, 14, 9, 6};
int Clamped(int detail) {
    return std::clamp(detail, 0, kDetailLevels - 1);
}
}  // namespace

bool HasDetailLevels(Shape shape) {
    return shape != Shape::Box && shape != Shape::Plane;
}

MeshData BuildShape(Shape shape, int detail) {
    const int segments = kSegments[Clamped(detail)], rings = kRings[Clamped(detail)];
    switch (shape) {
        case Shape::Box:
            return BuildBox();
        case Shape::Plane:
            return BuildPlane();
        case Shape::Cylinder:
            return BuildCylinder(segments);
        case Shape::Cone:
            return BuildCone(segments);
        case Shape::Sphere:
            return BuildSphere(segments, rings);
        case Shape::Capsule:
            // The plain capsule is meant for a height of twice the diameter; BuildCapsuleShape
            // takes other proportions.
            return BuildCapsule(2.0f, segments, rings);
        case Shape::None:
            break;
    }
    return {};
}

MeshData BuildRingTopShape(float innerRatio, int detail) {
    return BuildRingTopCylinder(innerRatio, kSegments[Clamped(detail)]);
}

// Gives the segment count the round shapes use at this detail, 22 at level 1 for example, so that
// a circle divided by it can match their rims.
int CircleSegments(int detail) {
    return kSegments[Clamped(detail)];
}

MeshData BuildCapsuleShape(float heightOverDiameter, int detail) {
    return BuildCapsule(heightOverDiameter, kSegments[Clamped(detail)], kRings[Clamped(detail)]);
}

}  // namespace tt::render
