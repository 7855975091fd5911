/*
 * Computes repeatable one-dimensional gradient noise and reflects the profile that holds its
 * amplitudes and frequencies. SmoothNoise hashes the two whole numbers around x into slopes and
 * fades between the lines they define, so no state is kept between calls.
 */
#include "platform/camera/camera_noise.h"

#include <cmath>

namespace tt {

void CameraNoiseProfile::Reflect(FieldVisitor& v) {
    Field(v, "positionAmplitude", positionAmplitude);
    Field(v, "positionFrequency", positionFrequency);
    Field(v, "rotationAmplitude", rotationAmplitude);
    Field(v, "rotationFrequency", rotationFrequency);
}

namespace {
uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}
// A gradient in -1..1 for lattice point i.
float Gradient(int64_t i, uint32_t seed) {
    uint32_t h = Hash(static_cast<uint32_t>(i) ^ static_cast<uint32_t>(i >> 32), seed);
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
}
}  // namespace

float SmoothNoise(double x, uint32_t seed) {
    // floor, unlike a cast, rounds down for negative x too, so f stays a position within the cell:
    // -0.25 gives cell -1 and f = 0.75.
    const double cell = std::floor(x);
    const int64_t i = static_cast<int64_t>(cell);
    const float f = static_cast<float>(x - cell);
    // This fade has zero first and second derivatives at both ends, so neighbouring cells join
    // without a visible jerk.
    const float u = f * f * f * (f * (f * 6 - 15) + 10);
    // Two gradients meeting in the cell never exceed 0.5 in size; scale to -1..1.
    return 2.0f * Lerp(Gradient(i, seed) * f, Gradient(i + 1, seed) * (f - 1), u);
}

}  // namespace tt
