/*
 * Finds the pose the scene is seen from and builds the matrices and screen positions that follow
 * from it. A camera brain's object takes precedence; otherwise the first active object tagged
 * MainCamera is used, and failing that the default view. ProjectToScreen expects the combined
 * matrix together with the projection it was made from.
 */
#include "platform/camera/camera_view.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/camera_brain.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

// Narrower screens than this widen the view, so a portrait phone sees the
// island about as wide as a 3:4 tablet does.
constexpr float kReferenceAspect = 0.7f;

const SceneObject* FindMainCamera(const SceneObject& object) {
    // An inactive object ends the search of its whole branch. The search is depth first, so a
    // parent is found before its children.
    if (!object.activeInHierarchy()) return nullptr;
    if (object.CompareTag("MainCamera")) return &object;
    for (auto& child : object.children())
        if (const SceneObject* found = FindMainCamera(*child)) return found;
    return nullptr;
}

}  // namespace

CameraView FindCameraView(const Scene& scene) {
    CameraView view;
    // The rig writes its output pose to the brain's object every frame.
    if (const CameraBrain* brain = scene.FindComponent<CameraBrain>()) {
        view.position = brain->object().position();
        view.rotation = brain->object().rotation();
        return view;
    }
    for (auto& root : scene.roots()) {
        if (const SceneObject* camera = FindMainCamera(*root)) {
            view.position = camera->position();
            view.rotation = camera->rotation();
            return view;
        }
    }
    return view;
}

float VerticalFieldOfView(float referenceFovY, float aspect) {
    if (aspect >= kReferenceAspect || aspect <= 0) return referenceFovY;
    // Keeps the horizontal extent equal to that at the reference aspect. With 60 degrees and an
    // aspect of 0.35 the half tangent doubles from 0.577 to 1.155, giving about 98 degrees.
    float halfTan = std::tan(referenceFovY * 0.5f * kDegToRad) * kReferenceAspect / aspect;
    return 2.0f * std::atan(halfTan) * kRadToDeg;
}

Mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    return Mat4::Perspective(VerticalFieldOfView(camera.fieldOfView, aspect), aspect,
                             camera.nearPlane, camera.farPlane);
}

Mat4 ViewMatrix(const CameraView& camera) {
    return Mat4::LookAt(camera.position, camera.rotation * Vec3::Forward(),
                        camera.rotation * Vec3::Up());
}

bool ProjectToScreen(const Mat4& viewProjection, const Mat4& projection, float nearPlane,
                     Vec3 world, int width, int height, Vec2& screen, float& pixelsPerMetre) {
    const float* m = viewProjection.m;
    const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
    const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
    // With a perspective projection w is the distance in front of the camera.
    const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
    // Rejects points behind or too near the camera before dividing by w, and leaves both outputs
    // untouched. Points beyond the edges of the screen still return true.
    if (w < std::max(nearPlane, 1e-4f)) return false;
    // Maps -1..1 to pixels with y flipped, so row 0 is the top.
    screen = {(x / w * 0.5f + 0.5f) * static_cast<float>(width),
              (0.5f - y / w * 0.5f) * static_cast<float>(height)};
    // m[5] is the inverse tangent of half the field of view: with 1, a height of 1000 and w = 10,
    // one unit covers 50 pixels.
    pixelsPerMetre = projection.m[5] * 0.5f * static_cast<float>(height) / w;
    return true;
}

}  // namespace tt
