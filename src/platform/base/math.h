// Small vector, quaternion and matrix types shared by every layer.
// Conventions: left-handed, y up, z forward; Euler angles in degrees, applied
// in the order z, then x, then y (so yaw is outermost, as engines for this kind
// of game do it).
#pragma once

#include <cmath>
#include <cstdint>

namespace tt {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Compares components exactly, with no tolerance, so values that differ only by rounding are
    // unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // There is no check for zero; Normalized is the variant that tolerates a zero length.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Avoids the square root, which is enough for comparing lengths; limits must then be squared
    // as well.
    constexpr float SquaredLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const;  // zero vector stays zero

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of operands matters, as swapping them negates the result. Up crossed with Forward
// gives Right, which LookRotation uses to build its axes.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// t is not clamped, so values outside 0..1 extrapolate: from 10 to 20 with t = 1.5 a component
// becomes 25.
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);

constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Expects lo <= hi. NaN fails both comparisons and is returned unchanged.
constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float DeltaAngle(float fromDegrees, float toDegrees);  // shortest signed difference, -180..180

struct Color {
    // The default is opaque white, which leaves colours it is multiplied with unchanged.
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float ar, float ag, float ab, float aa = 1) : r(ar), g(ag), b(ab), a(aa) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
};
constexpr Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// A rotation, expected to have unit length. In a * b the rotation b acts first, so a parent's
// rotation goes on the left of its child's.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    // Compares the four numbers and not the rotation: q and -q turn vectors alike yet are unequal.
    // AngleBetween treats them as the same.
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    // Takes pitch, yaw and roll in x, y and z. Going back through ToEuler may give other angles
    // for the same rotation, since it reports pitch within 90 degrees of level: 100, 0, 0 comes
    // back as about 80, 180, 180.
    static Quat FromEuler(Vec3 degrees);
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());  // identity for a zero forward
    Vec3 ToEuler() const;                                          // degrees, each in 0..360
    Quat Inverse() const { return {-x, -y, -z, w}; }               // unit quaternions only
    Quat Normalized() const;
};

Quat operator*(Quat a, Quat b);
Vec3 operator*(Quat q, Vec3 v);
// t is not clamped here; callers keep it in 0..1. The result is normalised.
Quat Slerp(Quat a, Quat b, float t);
float AngleBetween(Quat a, Quat b);  // degrees

// Column-major 4x4 matrix, as the renderer uploads it.
struct Mat4 {
    // Row r of column c is stored at m[c * 4 + r], so the translation sits in m[12] to m[14]. The
    // default is the identity, which Orthographic builds on.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float zNear,
                             float zFar);
    static Mat4 LookAt(Vec3 eye, Vec3 forward, Vec3 up);  // view matrix, left-handed
    // Treats the matrix as affine: the fourth row is ignored and there is no divide by w, so a
    // perspective matrix does not project through this call.
    Vec3 TransformPoint(Vec3 p) const;
    // Leaves out the translation but keeps any scale, so a unit direction may come back with
    // another length.
    Vec3 TransformDirection(Vec3 d) const;
};
Mat4 operator*(const Mat4& a, const Mat4& b);

}  // namespace tt
