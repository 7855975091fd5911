// CameraNoiseProfile: how a virtual camera shakes, as level data shared by any
// number of cameras. Each axis of position (in the camera's own frame) and of
// rotation (degrees about the camera's own axes) wobbles with its amplitude
// and frequency; the camera's noise stage scales them by its gains.
#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CameraNoiseProfile : public ComponentOf<CameraNoiseProfile> {
public:
    TT_COMPONENT(CameraNoiseProfile);

    Vec3 positionAmplitude;  // world units, per camera axis (right, up, forward)
    Vec3 positionFrequency;  // wobbles per second
    Vec3 rotationAmplitude;  // degrees about the camera's x, y and z axes
    Vec3 rotationFrequency;  // wobbles per second

    void Reflect(FieldVisitor& v) override;
};

// Smooth noise in -1..1 along x, zero at whole numbers; the same x and seed
// always give the same value.
float SmoothNoise(double x, uint32_t seed);

}  // namespace tt
