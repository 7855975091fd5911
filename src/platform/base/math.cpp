/*
 * Turns angles, axes and look directions into quaternions, and quaternions into the rotation part
 * of model and view matrices. Both quaternion and matrix products apply their right-hand factor
 * first, and the whole file depends on that order. LookRotation builds three perpendicular axes,
 * which FromBasis converts to a quaternion; LookAt then reuses that result for the view matrix.
 * Normalising compares lengths with small thresholds first, so a zero vector stays zero and a zero
 * quaternion becomes identity instead of NaN.
 */
#include "platform/base/math.h"

#include <algorithm>

namespace tt {

Vec3 Vec3::Normalized() const {
    float len = Length();
    return len > 1e-12f ? *this / len : Vec3{};
}

// Returns target itself once it is within reach, so repeated calls land on it exactly and never
// overshoot. From 0 towards 10 on one axis with maxDelta 3 the results are 3, 6, 9, 10. A negative
// maxDelta moves away from the target.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.Length();
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float DeltaAngle(float fromDegrees, float toDegrees) {
    // fmod keeps the sign of the difference and leaves it between -360 and 360, so one correction
    // by a full turn is enough. From 350 to 10 the difference is -340, which becomes 20.
    float d = std::fmod(toDegrees - fromDegrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// The axis may have any nonzero length, since it is normalised here. The half angle is needed
// because rotating a vector uses the quaternion twice.
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::FromEuler(Vec3 d) {
    Quat qx = AngleAxis(d.x, Vec3::Right());
    Quat qy = AngleAxis(d.y, Vec3::Up());
    Quat qz = AngleAxis(d.z, Vec3::Forward());
    // The rightmost factor acts first, so this order gives z, then x, then y. ToEuler relies on
    // the same order.
    return qy * qx * qz;
}

Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < 1e-12f) return Identity();
    return {x / len, y / len, z / len, w / len};
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself, so values this close to a full
    // turn become 0 and the result stays below 360.
    if (r >= 359.9995f) r = 0;
    return r;
}

Quat FromBasis(Vec3 right, Vec3 up, Vec3 fwd) {
    // Columns are the basis vectors; standard matrix-to-quaternion conversion.
    float m00 = right.x, m01 = up.x, m02 = fwd.x;
    float m10 = right.y, m11 = up.y, m12 = fwd.y;
    float m20 = right.z, m21 = up.z, m22 = fwd.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times the largest quaternion component, which keeps the divisor
    // well away from zero. The trace alone fails for half turns: 180 degrees about y has trace -1,
    // and the m11 branch handles it.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}
}  // namespace

Vec3 Quat::ToEuler() const {
    float r02 = 2 * (x * z + w * y);
    float r10 = 2 * (x * y + w * z);
    float r11 = 1 - 2 * (x * x + z * z);
    float r12 = 2 * (y * z - w * x);
    float r22 = 1 - 2 * (x * x + y * y);
    float ex, ey, ez;
    // In the z, x, y order r12 is minus the sine of the pitch. Within about a quarter of a degree
    // of straight up or down, yaw and roll turn about the same line, so the other branch sets roll
    // to 0 and puts the combined turn into yaw.
    if (std::fabs(r12) < 0.99999f) {
        ex = std::asin(-r12);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        float r00 = 1 - 2 * (y * y + z * z);
        float r20 = 2 * (x * z - w * y);
        ex = r12 < 0 ? kPi / 2 : -kPi / 2;
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SquaredLength() < 1e-12f) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    // When forward is parallel to up the cross product vanishes, so world forward replaces up. If
    // forward lies along that too, the right axis is fixed to world x.
    if (r.SquaredLength() < 1e-12f) r = Cross(Vec3::Forward(), f).Normalized();
    if (r.SquaredLength() < 1e-12f) r = Vec3::Right();
    // f and r are perpendicular unit vectors, so u already has length 1. Swapping the operands
    // would flip it.
    Vec3 u = Cross(f, r);
    return FromBasis(r, u, f);
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    // Gives the same result as q * v * inverse(q) with fewer multiplications, but only for a unit
    // quaternion.
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quat Slerp(Quat a, Quat b, float t) {
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so flipping one of them makes the blend take the shorter way
    // round.
    if (cosom < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosom = -cosom;
    }
    float s0, s1;
    // For nearly equal rotations sinom approaches zero, so plain linear weights are used and the
    // final normalisation restores unit length.
    if (cosom > 0.9995f) {
        s0 = 1 - t;
        s1 = t;
    } else {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    return Quat{a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1}
        .Normalized();
}

float AngleBetween(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push the dot product of equal rotations just above 1, where acos would return
    // NaN.
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

Mat4 Mat4::TRS(Vec3 p, Quat q, Vec3 s) {
    // Each scaled and rotated axis becomes one column, so a point is scaled first, then rotated,
    // then moved by p.
    Vec3 r = q * Vec3{s.x, 0, 0};
    Vec3 u = q * Vec3{0, s.y, 0};
    Vec3 f = q * Vec3{0, 0, s.z};
    Mat4 out;
    float v[16] = {r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, p.x, p.y, p.z, 1};
    std::copy(v, v + 16, out.m);
    return out;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float n, float f) {
    Mat4 out;
    float t = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
    // A new Mat4 is the identity, so its diagonal must be cleared; a leftover 1 in m[15] would be
    // added to w.
    std::fill(out.m, out.m + 16, 0.0f);
    out.m[0] = t / aspect;
    out.m[5] = t;
    out.m[10] = (f + n) / (f - n);
    // Copies view-space z into w for the perspective divide. Depth then runs from -1 at n to 1 at
    // f, which must differ.
    out.m[11] = 1;
    out.m[14] = -2 * f * n / (f - n);
    return out;
}

Mat4 Mat4::Orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 out;
    // The elements not set here keep their identity values, including the 1 in m[15]. With l = 0
    // and r = 200, x = 0 maps to -1 and x = 200 to 1.
    out.m[0] = 2 / (r - l);
    out.m[5] = 2 / (t - b);
    out.m[10] = 2 / (f - n);
    out.m[12] = -(r + l) / (r - l);
    out.m[13] = -(t + b) / (t - b);
    out.m[14] = -(f + n) / (f - n);
    return out;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 forward, Vec3 up) {
    Quat q = Quat::LookRotation(forward, up);
    Vec3 r = q * Vec3::Right(), u = q * Vec3::Up(), f = q * Vec3::Forward();
    Mat4 out;
    // The inverse of a rotation is its transpose, so the axes fill rows instead of columns. The
    // last column moves eye to the origin.
    float v[16] = {r.x, u.x, f.x, 0, r.y,          u.y,          f.y,          0,
                   r.z, u.z, f.z, 0, -Dot(r, eye), -Dot(u, eye), -Dot(f, eye), 1};
    std::copy(v, v + 16, out.m);
    return out;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            // Column c of the result is a applied to column c of b, so b acts on a point before a
            // does.
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + r] * b.m[c * 4 + k];
            out.m[c * 4 + r] = s;
        }
    return out;
}

}  // namespace tt
