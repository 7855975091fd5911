#include "render/scene_gather.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/scene/scene.h"
#include "render/mesh_builder.h"

namespace tt::render {
namespace {

Vec3 Column(const Mat4& m, int c) {
    return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]};
}

void GatherObject(const SceneObject& object, std::vector<DrawItem>& out) {
    if (!object.activeInHierarchy()) return;
    if (const Visual* visual = object.visual(); visual && visual->shape != Shape::None) {
        Vec3 size = visual->size;
        // Flat sizes would collapse normals; a plane is flat by nature.
        if (visual->shape != Shape::Plane) {
            size.x = std::max(std::fabs(size.x), 1e-4f) * (size.x < 0 ? -1.0f : 1.0f);
            size.y = std::max(std::fabs(size.y), 1e-4f) * (size.y < 0 ? -1.0f : 1.0f);
            size.z = std::max(std::fabs(size.z), 1e-4f) * (size.z < 0 ? -1.0f : 1.0f);
        }
        Mat4 world = object.worldMatrix() * Mat4::TRS(visual->offset, Quat::Identity(), size);
        DrawItem item;
        item.source = visual;
        item.meshKey = MeshKeyFor(visual->shape, world);
        std::copy(world.m, world.m + 16, item.instance.model);
        // The cofactor matrix is the inverse transpose up to scale, and stays
        // defined when one axis is flattened (planes).
        Vec3 a = Column(world, 0), b = Column(world, 1), c = Column(world, 2);
        float sign = Dot(Cross(a, b), c) < 0 ? -1.0f : 1.0f;
        Vec3 n0 = Cross(b, c) * sign, n1 = Cross(c, a) * sign, n2 = Cross(a, b) * sign;
        float* n = item.instance.normal;
        n[0] = n0.x, n[1] = n0.y, n[2] = n0.z, n[3] = visual->unlit ? 1.0f : 0.0f;
        n[4] = n1.x, n[5] = n1.y, n[6] = n1.z, n[7] = 0;
        n[8] = n2.x, n[9] = n2.y, n[10] = n2.z, n[11] = 0;
        const Color col = visual->color;
        item.instance.color[0] = col.r;
        item.instance.color[1] = col.g;
        item.instance.color[2] = col.b;
        item.instance.color[3] = col.a;
        item.centre = world.TransformPoint(Vec3::Zero());
        item.radius = 0.5f * std::sqrt(a.SquaredLength() + b.SquaredLength() + c.SquaredLength());
        item.castShadow = visual->castShadow && !visual->unlit;
        item.transparent = col.a < 0.995f;
        if (col.a > 0.0f) out.push_back(item);
    }
    for (auto& child : object.children()) GatherObject(*child, out);
}

}  // namespace

int MeshKeyFor(Shape shape, const Mat4& world) {
    if (shape != Shape::Capsule) return static_cast<int>(shape);
    float diameter = std::max(Column(world, 0).Length(), Column(world, 2).Length());
    float height = Column(world, 1).Length();
    float ratio = diameter > 1e-6f ? height / diameter : 1.0f;
    // Steps of a tenth of a diameter are finer than anyone can see.
    int steps = static_cast<int>(std::lround(std::clamp(ratio, 1.0f, 20.0f) * 10.0f));
    return kCapsuleKeyBase + steps;
}

int RingTopKeyFor(float innerRatio) {
    const auto steps = static_cast<int>(std::clamp(innerRatio, 0.0f, 1.0f) * kRingTopSteps);
    return kRingTopKeyBase + std::min(steps, kRingTopSteps - 1);
}

float RingTopRatioOf(int meshKey) {
    return static_cast<float>(meshKey - kRingTopKeyBase) / static_cast<float>(kRingTopSteps);
}

float CapsuleProportionOf(int meshKey) {
    return static_cast<float>(meshKey - kCapsuleKeyBase) / 10.0f;
}

void HollowCoveredDiscs(const std::vector<DrawItem*>& opaque, Vec3 eye, float pixelsPerMetreAtOne,
                        float nearPlane, std::vector<CoveredDisc>& discs) {
    discs.clear();
    for (DrawItem* item : opaque) {
        if (item->meshKey != static_cast<int>(Shape::Cylinder)) continue;
        const float* m = item->instance.model;
        const Vec3 x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
        const float sx = x.Length(), sy = y.Length(), sz = z.Length();
        constexpr float kTolerance = 1e-4f;
        const bool upright =
            std::fabs(x.y) <= kTolerance * sx && std::fabs(z.y) <= kTolerance * sz && y.y > 0 &&
            std::fabs(y.x) <= kTolerance * sy && std::fabs(y.z) <= kTolerance * sy &&
            std::fabs(sx - sz) <= kTolerance * sx && Dot(Cross(x, y), z) > 0;
        if (!upright) continue;
        // Only tops large on screen are worth a mesh of their own.
        const float depth = std::max(item->sortDepth, nearPlane);
        if (0.5f * sx * pixelsPerMetreAtOne / depth < 48.0f) continue;
        discs.push_back({item, 0.5f * sx, item->centre.y - 0.5f * sy, item->centre.y + 0.5f * sy});
        // Flat ones are ground: drawn after what stands on them, the depth
        // test spares the ground's pixels under it their shading.
        item->ground = sy <= 0.1f * sx;
    }
    if (discs.size() < 2) return;
    for (const CoveredDisc& a : discs) {
        if (eye.y <= a.top) continue;
        float hole = 0;
        for (const CoveredDisc& b : discs) {
            if (b.item == a.item || b.radius >= a.radius || eye.y <= b.top) continue;
            const float slack = 1e-3f * a.radius;
            if (std::fabs(b.item->centre.x - a.item->centre.x) > slack ||
                std::fabs(b.item->centre.z - a.item->centre.z) > slack ||
                b.bottom > a.top + 1e-4f || b.top < a.top - 1e-4f)
                continue;
            // The hole stays inside the narrower one's polygon (its edges lie
            // nearer the centre than its corners) with a margin, so no crack
            // can open along the rim.
            const int segments = CircleSegments(b.item->drawKey % 4);
            const float inside = std::cos(kPi / static_cast<float>(segments));
            hole = std::max(hole, 0.98f * inside * b.radius / a.radius);
        }
        if (hole >= 0.25f) a.item->drawKey = DrawKeyOf(RingTopKeyFor(hole), a.item->drawKey % 4);
    }
}

int UncoveredSeaCells(int cells, Vec3 centre, float extent, Vec3 eye,
                      const std::vector<CoveredDisc>& discs, std::vector<uint16_t>& indices) {
    indices.clear();
    struct Hider {
        float x, z, inside2;
    };
    std::vector<Hider> hiders;
    for (const CoveredDisc& d : discs) {
        const Vec3 c = d.item->centre;
        // The sea must cross the solid part; the camera must be outside it.
        if (!(d.bottom < centre.y - 1e-3f && d.top > centre.y + 1e-3f)) continue;
        const float dx = eye.x - c.x, dz = eye.z - c.z;
        if (eye.y <= d.top && dx * dx + dz * dz <= d.radius * d.radius) continue;
        // Inside the drawn polygon (its edges lie nearer the centre than its
        // corners), with a margin for the vertex program's rounding.
        const int segments = CircleSegments(d.item->drawKey % 4);
        const float inside = 0.98f * std::cos(kPi / static_cast<float>(segments)) * d.radius;
        hiders.push_back({c.x, c.z, inside * inside});
    }
    // Where the vertex program puts grid line i (the same formula).
    std::vector<float> line(static_cast<size_t>(cells) + 1);
    for (int i = 0; i <= cells; ++i) {
        const float g = 2.0f * (static_cast<float>(i) / static_cast<float>(cells) - 0.5f);
        line[static_cast<size_t>(i)] = (g < 0   ? -1.0f
                                        : g > 0 ? 1.0f
                                                : 0.0f) *
                                       g * g * 0.5f * extent;
    }
    int left = 0;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const float x0 = centre.x + line[x], x1 = centre.x + line[x + 1];
            const float z0 = centre.z + line[z], z1 = centre.z + line[z + 1];
            bool hidden = false;
            for (const Hider& h : hiders) {
                // The corner farthest from the centre decides, the disc being round.
                const float fx = std::max(std::fabs(x0 - h.x), std::fabs(x1 - h.x));
                const float fz = std::max(std::fabs(z0 - h.z), std::fabs(z1 - h.z));
                if (fx * fx + fz * fz < h.inside2) {
                    hidden = true;
                    break;
                }
            }
            if (hidden) {
                ++left;
                continue;
            }
            const auto a = static_cast<uint16_t>(z * (cells + 1) + x);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + cells + 1);
            const auto d = static_cast<uint16_t>(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    return left;
}

void GatherVisuals(const Scene& scene, std::vector<DrawItem>& out) {
    for (auto& root : scene.roots()) GatherObject(*root, out);
}

Frustum Frustum::FromMatrix(const Mat4& vp) {
    // Clip-space planes (Gribb and Hartmann): row 3 plus or minus row j.
    auto plane = [&](float s, int j) {
        return std::array<float, 4>{vp.m[3] + s * vp.m[j], vp.m[7] + s * vp.m[4 + j],
                                    vp.m[11] + s * vp.m[8 + j], vp.m[15] + s * vp.m[12 + j]};
    };
    Frustum f;
    int k = 0;
    for (int j = 0; j < 3; ++j) {
        for (float s : {1.0f, -1.0f}) {
            auto p = plane(s, j);
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len < 1e-12f) len = 1;
            for (int q = 0; q < 4; ++q) f.planes[k][q] = p[q] / len;
            ++k;
        }
    }
    return f;
}

bool Frustum::IntersectsSphere(Vec3 c, float r) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

}  // namespace tt::render
