#include "platform/physics/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tt {
namespace {

constexpr float kParallelEpsilon = 1e-6f;

Vec3 Min(Vec3 a, Vec3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 Max(Vec3 a, Vec3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
float Get(Vec3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Nearest points of segments p1q1 and p2q2; returns their squared distance.
float ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3* c1, Vec3* c2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.SquaredLength(), e = d2.SquaredLength(), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
        s = t = 0;
    } else if (a <= 1e-12f) {
        t = Clamp01(f / e);
    } else {
        float c = Dot(d1, r);
        if (e <= 1e-12f) {
            s = Clamp01(-c / a);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            s = denom > 1e-12f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    *c1 = p1 + d1 * s;
    *c2 = p2 + d2 * t;
    return (*c1 - *c2).SquaredLength();
}

// Point p in the box's own frame.
Vec3 ToBoxLocal(const WorldShape& box, Vec3 p) {
    Vec3 d = p - box.center;
    return {Dot(d, box.axes[0]), Dot(d, box.axes[1]), Dot(d, box.axes[2])};
}

Vec3 FromBoxLocal(const WorldShape& box, Vec3 l) {
    return box.center + box.axes[0] * l.x + box.axes[1] * l.y + box.axes[2] * l.z;
}

Vec3 ClampToHalf(Vec3 l, Vec3 h) {
    return {Clamp(l.x, -h.x, h.x), Clamp(l.y, -h.y, h.y), Clamp(l.z, -h.z, h.z)};
}

float LocalDistanceSq(Vec3 l, Vec3 h) {
    return (l - ClampToHalf(l, h)).SquaredLength();
}

// True when segment ab stays clearly further than `reach` from the box along
// one of the box's axes: then it is further than that from the box itself.
// Cheap, so it spares the search below for the many solids a mover only
// comes near. The slack keeps every case that rounding could decide either
// way (a mover resting exactly at its radius) for the search, which answers
// as it always has.
bool SegmentBeyondBox(const WorldShape& box, Vec3 a, Vec3 b, float reach) {
    constexpr float kSlack = 1e-3f;
    const Vec3 la = ToBoxLocal(box, a), lb = ToBoxLocal(box, b);
    for (int i = 0; i < 3; ++i) {
        const float lo = std::min(Get(la, i), Get(lb, i)), hi = std::max(Get(la, i), Get(lb, i));
        const float h = Get(box.half, i) + reach + kSlack;
        if (lo > h || hi < -h) return true;
    }
    return false;
}

// Nearest points of segment ab and a box; returns their squared distance.
// In the box's frame each coordinate's distance outside the box is linear in
// the segment parameter t between the points where it crosses a face, so the
// squared distance is a convex quadratic on each of at most seven pieces:
// each piece's minimum is exact, and the least of them is the answer.
float ClosestSegmentBox(const WorldShape& box, Vec3 a, Vec3 b, Vec3* onSegment, Vec3* onBox) {
    const Vec3 la = ToBoxLocal(box, a), lb = ToBoxLocal(box, b);
    const Vec3 d = lb - la;
    auto f = [&](float t) { return LocalDistanceSq(Lerp(la, lb, t), box.half); };
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        const float di = Get(d, i);
        if (std::fabs(di) < 1e-12f) continue;
        for (float face : {Get(box.half, i), -Get(box.half, i)}) {
            const float t = (face - Get(la, i)) / di;
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    for (int k = 1; k < n; ++k)  // at most eight: an insertion sort
        for (int j = k; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    // Ends first, so a segment parallel to a face (the same distance all
    // along) keeps its start.
    float best = 0, bestF = f(0);
    if (const float f1 = f(1); f1 < bestF) best = 1, bestF = f1;
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        const Vec3 mid = Lerp(la, lb, 0.5f * (t0 + t1));
        float num = 0, den = 0;  // f(t) = sum over outside coordinates of (e_i + d_i t)^2
        for (int i = 0; i < 3; ++i) {
            const float h = Get(box.half, i), m = Get(mid, i);
            if (m > h) {
                num += (Get(la, i) - h) * Get(d, i);
            } else if (m < -h) {
                num += (Get(la, i) + h) * Get(d, i);
            } else {
                continue;
            }
            den += Get(d, i) * Get(d, i);
        }
        if (den <= 0) continue;  // flat, or inside the box: the ends and cuts decide
        const float t = Clamp(-num / den, t0, t1);
        if (const float ft = f(t); ft < bestF) best = t, bestF = ft;
    }
    for (int k = 1; k + 1 < n; ++k)
        if (const float ft = f(cuts[k]); ft < bestF) best = cuts[k], bestF = ft;
    const Vec3 l = Lerp(la, lb, best);
    const Vec3 k = ClampToHalf(l, box.half);
    *onSegment = FromBoxLocal(box, l);
    *onBox = FromBoxLocal(box, k);
    return (l - k).SquaredLength();
}

bool BoxBox(const WorldShape& a, const WorldShape& b, float margin) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2])};
    float ah[3] = {a.half.x, a.half.y, a.half.z}, bh[3] = {b.half.x, b.half.y, b.half.z};
    for (int i = 0; i < 3; ++i) {
        float rb = bh[0] * absR[i][0] + bh[1] * absR[i][1] + bh[2] * absR[i][2];
        if (std::fabs(t[i]) > ah[i] + rb + margin) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ah[0] * absR[0][j] + ah[1] * absR[1][j] + ah[2] * absR[2][j];
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + bh[j] + margin) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ah[i1] * absR[i2][j] + ah[i2] * absR[i1][j];
            float rb = bh[j1] * absR[i][j2] + bh[j2] * absR[i][j1];
            float tt = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tt) > ra + rb + margin) return false;
        }
    }
    return true;
}

// Any unit vector perpendicular to `axis`, for pushing apart shapes whose
// cores coincide.
Vec3 Perpendicular(Vec3 axis) {
    Vec3 p = Cross(axis, Vec3::Forward());
    if (p.SquaredLength() < 1e-6f) p = Cross(axis, Vec3::Right());
    return p.Normalized();
}

}  // namespace

Aabb Aabb::Union(const Aabb& o) const {
    return {Min(min, o.min), Max(max, o.max)};
}

Aabb WorldShape::Bounds() const {
    switch (kind) {
        case ShapeKind::Box: {
            Vec3 e;
            for (int i = 0; i < 3; ++i) {
                float h = Get(half, i);
                e += Vec3(std::fabs(axes[i].x), std::fabs(axes[i].y), std::fabs(axes[i].z)) * h;
            }
            return {center - e, center + e};
        }
        case ShapeKind::Sphere:
            return {center - Vec3(radius, radius, radius), center + Vec3(radius, radius, radius)};
        case ShapeKind::Capsule: {
            Vec3 r(radius, radius, radius);
            Vec3 a = segmentA(), b = segmentB();
            return {Min(a, b) - r, Max(a, b) + r};
        }
    }
    return {center, center};
}

WorldShape MakeBox(Vec3 center, Quat rotation, Vec3 halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.axes[0] = rotation * Vec3::Right();
    s.axes[1] = rotation * Vec3::Up();
    s.axes[2] = rotation * Vec3::Forward();
    s.half = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return s;
}

WorldShape MakeSphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

WorldShape MakeCapsule(Vec3 center, Vec3 axis, float radius, float height) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = center;
    Vec3 n = axis.Normalized();
    s.axes[1] = n.SquaredLength() > 0 ? n : Vec3::Up();
    s.radius = std::fabs(radius);
    s.halfSegment = std::max(0.0f, std::fabs(height) * 0.5f - s.radius);
    return s;
}

bool Overlap(const WorldShape& a, const WorldShape& b, float margin) {
    if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return Overlap(b, a, margin);
    // Now a.kind <= b.kind in the order box, sphere, capsule.
    if (a.kind == ShapeKind::Box) {
        if (b.kind == ShapeKind::Box) return BoxBox(a, b, margin);
        float reach = b.radius + margin;
        if (b.kind == ShapeKind::Sphere)
            return LocalDistanceSq(ToBoxLocal(a, b.center), a.half) <= reach * reach;
        if (SegmentBeyondBox(a, b.segmentA(), b.segmentB(), reach)) return false;
        Vec3 q, k;
        return ClosestSegmentBox(a, b.segmentA(), b.segmentB(), &q, &k) <= reach * reach;
    }
    // Spheres are capsules with no segment.
    float reach = a.radius + b.radius + margin;
    Vec3 c1, c2;
    return ClosestSegmentSegment(a.segmentA(), a.segmentB(), b.segmentA(), b.segmentB(), &c1,
                                 &c2) <= reach * reach;
}

bool Penetration(const WorldShape& mover, const WorldShape& other, Vec3* normal, float* depth) {
    constexpr float kMinDepth = 1e-6f;
    const Vec3 a = mover.segmentA(), b = mover.segmentB();
    const float r = mover.radius;
    if (other.kind == ShapeKind::Box) {
        if (SegmentBeyondBox(other, a, b, r)) return false;
        Vec3 q, k;
        float d2 = ClosestSegmentBox(other, a, b, &q, &k);
        if (d2 >= r * r) return false;
        float d = std::sqrt(d2);
        if (d > 1e-5f) {
            *normal = (q - k) / d;
            *depth = r - d;
            return *depth > kMinDepth;
        }
        // The core is inside the box: leave through the face that needs the
        // shortest push for the whole segment.
        float best = 1e30f;
        for (int i = 0; i < 3; ++i) {
            for (float sign : {1.0f, -1.0f}) {
                Vec3 n = other.axes[i] * sign;
                float lowest = std::min(Dot(a - other.center, n), Dot(b - other.center, n));
                float push = Get(other.half, i) + r - lowest;
                if (push < best) {
                    best = push;
                    *normal = n;
                }
            }
        }
        *depth = best;
        return best > kMinDepth;
    }
    Vec3 c1, c2;
    float reach = r + other.radius;
    float d2 = ClosestSegmentSegment(a, b, other.segmentA(), other.segmentB(), &c1, &c2);
    if (d2 >= reach * reach) return false;
    float d = std::sqrt(d2);
    *normal = d > 1e-5f ? (c1 - c2) / d : Perpendicular(other.axes[1]);
    *depth = reach - d;
    return *depth > kMinDepth;
}

}  // namespace tt
