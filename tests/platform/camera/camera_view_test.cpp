/*
 * Checks the projection of world points to pixels. Project builds the matrices for one fixed
 * camera and returns visibility, pixel position and scale together, so the tests only choose a
 * point and judge the answer.
 */
#include "platform/camera/camera_view.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

// A camera at the origin looking down +z, on a 1000 x 500 screen.
struct Projected {
    bool visible = false;
    Vec2 screen;
    float pixelsPerMetre = 0;
};

Projected Project(Vec3 world) {
    CameraView camera;
    camera.position = {0, 0, 0};
    camera.rotation = Quat::LookRotation(Vec3{0, 0, 1});
    // Must agree with the 1000 x 500 size passed below.
    const float aspect = 2.0f;
    const Mat4 projection = ProjectionMatrix(camera, aspect);
    // The view matrix stands on the right because it is applied to the point first.
    const Mat4 viewProjection = projection * ViewMatrix(camera);
    Projected p;
    p.visible = ProjectToScreen(viewProjection, projection, camera.nearPlane, world, 1000, 500,
                                p.screen, p.pixelsPerMetre);
    return p;
}

TEST(CameraView, a_point_ahead_lands_at_the_centre_and_its_scale_falls_with_distance) {
    const Projected near = Project({0, 0, 5}), far = Project({0, 0, 10});
    ASSERT_TRUE(near.visible);
    ASSERT_TRUE(far.visible);
    EXPECT_NEAR(near.screen.x, 500, 0.01f);
    EXPECT_NEAR(near.screen.y, 250, 0.01f);
    // Scale goes with one over depth, so 5 m away shows twice the pixels per metre of 10 m.
    EXPECT_NEAR(near.pixelsPerMetre, 2 * far.pixelsPerMetre, 1e-3f);
    const Projected up = Project({0, 1, 10});
    ASSERT_TRUE(up.visible);
    EXPECT_LT(up.screen.y, 250);  // screen y grows downwards
}

TEST(CameraView, points_behind_or_nearer_than_the_near_plane_are_not_on_screen) {
    struct Case {
        const char* what;
        Vec3 world;
        bool visible;
    };
    // The first two rows bracket the near plane. At z = 0.001 the perspective divide would throw
    // the point far off screen, and at z = 0 it would divide by zero, so depth has to be tested
    // before the divide.
    const Case cases[] = {
        {"just past the near plane", {0, 0, 0.31f}, true},
        {"inside the near plane", {0, 0, 0.1f}, false},
        {"beside the camera", {2, 0, 0.001f}, false},
        {"at the camera", {0, 0, 0}, false},
        {"behind the camera", {0, 0, -3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Project(c.world).visible, c.visible) << c.what;
}

}  // namespace
}  // namespace tt
