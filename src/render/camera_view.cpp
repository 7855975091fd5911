/*
 * Chooses the pose the scene is seen from and builds the view and projection matrices for it. A
 * camera brain's pose wins, then the first active object tagged MainCamera, depth first; with
 * neither, the view keeps its defaults. Only position and rotation are ever taken from the scene.
 */
#include "render/camera_view.h"

#include <cmath>

#include "platform/camera_brain.h"
#include "platform/scene.h"

namespace tt::render {
namespace {

constexpr float kReferenceAspect = 9.0f / 16.0f;

const SceneObject* FindMainCamera(const SceneObject& object) {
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
    // On screens narrower than 9:16 the angle grows so that the visible width stays what it is at
    // 9:16: 60 degrees at aspect 0.45 becomes about 71.6. The second test keeps a zero aspect out
    // of the division below.
    if (aspect >= kReferenceAspect || aspect <= 0) return referenceFovY;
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

}  // namespace tt::render
