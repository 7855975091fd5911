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
