// Where the scene is seen from: the main camera's pose and lens, and the
// projection that fits it to the window (portrait phones and landscape desktops).
// The renderer draws with it and the UI places world-space canvases with it, so
// both agree on where a world point lands on the screen.
#pragma once

#include "platform/base/math.h"

namespace tt {

class Scene;

struct CameraView {
    Vec3 position{0, 16, -14};
    Quat rotation = Quat::LookRotation(Vec3{0, -16, 14});
    float fieldOfView = 60;  // vertical degrees at the reference portrait aspect (9:16)
    float nearPlane = 0.3f;
    float farPlane = 400;

    Vec3 forward() const { return rotation * Vec3::Forward(); }
};

// The main camera's view: the object with the CameraBrain, else the first
// object tagged "MainCamera", else a view from above and behind the origin.
CameraView FindCameraView(const Scene& scene);

// Keeps the vertical field of view down to the reference aspect of 9:16; on
// narrower screens it keeps the horizontal one instead, so nothing at the
// sides of a phone layout is cut off.
float VerticalFieldOfView(float referenceFovY, float aspect);
Mat4 ProjectionMatrix(const CameraView& camera, float aspect);
Mat4 ViewMatrix(const CameraView& camera);

// Where a world point lands on a width x height screen (pixels, origin top
// left) and how many pixels one metre spans there. False when the point lies
// nearer than the near plane or behind the camera, where the scene draws
// nothing either: a label there would otherwise blow up over the screen.
bool ProjectToScreen(const Mat4& viewProjection, const Mat4& projection, float nearPlane,
                     Vec3 world, int width, int height, Vec2& screen, float& pixelsPerMetre);

}  // namespace tt
