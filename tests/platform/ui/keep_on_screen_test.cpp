/*
 * Checks the shifts that bring a rectangle inside the screen and clear of the HUD, first as
 * arithmetic on plain rectangles, then on a world-space canvas in a running scene. In the scene
 * tests a step leaves screenShift and screenScale on the canvas, and DrawnRect works out from the
 * camera and those two values where the label is drawn. Cases of one test share the canvas, so
 * each step has to replace what the step before it left there.
 */
#include "platform/ui/keep_on_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/camera/camera_view.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_types.h"

namespace tt {
namespace {

constexpr Vec2 kLandscape{800, 400};
constexpr float kMargin = 10;

void ExpectShift(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// The room is the screen less the margin: x 10 to 790, y 10 to 390. A right edge at 900 moves by
// 790 - 900 = -110. A width of 1000 exceeds the 780 available, so the centre goes from 500 to 400;
// a height of 500 exceeds 380, so the centre goes from -250 to 200, a shift of 450.
TEST(KeepOnScreen, a_rect_past_an_edge_moves_back_inside_by_the_margin_and_one_too_big_is_centred) {
    struct Case {
        const char* what;
        Rect2 rect;
        Vec2 shift;
    };
    const Case cases[] = {
        {"well inside", {{100, 100}, {300, 200}}, {0, 0}},
        {"flush with the margin", {{10, 10}, {790, 390}}, {0, 0}},
        {"past the right edge", {{700, 100}, {900, 200}}, {-110, 0}},
        {"past the left and the top", {{-50, -20}, {150, 80}}, {60, 30}},
        {"past the bottom right corner", {{650, 350}, {850, 450}}, {-60, -60}},
        {"wider than the screen", {{0, 100}, {1000, 200}}, {-100, 0}},
        {"taller than the room, off the top", {{300, -500}, {400, 0}}, {0, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectShift(ShiftInsideScreen(c.rect, kLandscape, kMargin), c.shift);
    }
}

// The margin is kept from HUD boxes too: below the counter, the top goes from 10 to 60 + 10 = 70.
// Beside the button, the right edge goes from 760 to 740 - 10 = 730, a step of 30, where going
// down would take 70 - 20 = 50. The panel leaves no clear place, so the plain on-screen shift is
// the result.
TEST(KeepOnScreen, a_rect_under_the_hud_takes_the_shortest_way_clear_that_stays_on_screen) {
    const std::vector<Rect2> topBar = {{{300, 10}, {500, 60}},   // a money counter
                                       {{740, 10}, {790, 60}}};  // a pause button
    const std::vector<Rect2> panel = {{{0, 0}, {800, 400}}};
    struct Case {
        const char* what;
        Rect2 rect;
        // Held by reference, so the lists have to outlive the cases; both are locals declared
        // above.
        const std::vector<Rect2>& hud;
        Vec2 shift;
    };
    const Case cases[] = {
        {"clear already", {{100, 100}, {300, 200}}, topBar, {0, 0}},
        {"under the counter: down below it", {{250, 10}, {550, 110}}, topBar, {0, 60}},
        {"off the top and under the counter", {{250, -40}, {550, 60}}, topBar, {0, 110}},
        {"under the button: a step aside beats going down",
         {{600, 20}, {760, 80}},
         topBar,
         {-30, 0}},
        {"a panel over everything: inside is all", {{700, 100}, {900, 200}}, panel, {-110, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectShift(ShiftClearOfHud(c.rect, kLandscape, kMargin, c.hud), c.shift);
    }
}

// A world-space canvas of 200 x 100 units at 0.01 m a unit, seen by a camera at
// the origin looking down +z on a landscape phone screen.
class KeepOnScreenScene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        engine.input().SetScreenSize(kScreen);
        SceneObject* cam = scene.CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->SetRotation(Quat::LookRotation(Vec3{0, 0, 1}));
        label = scene.CreateObject("Label");
        label->SetLocalScale({0.01f, 0.01f, 0.01f});
        canvas = label->AddComponent<Canvas>();
        canvas->renderMode = CanvasMode::WorldSpace;
        canvas->keepOnScreen = true;
        SceneObject* back = scene.CreateObject("Back", label);
        // Gives the canvas content with a size: at the label's scale of 0.01 this is 2 m by 1 m in
        // the world.
        back->AddComponent<UiRect>()->size = {200, 100};
        back->AddComponent<Image>();
    }

    // Where the label's back is drawn this frame, shift included (screen pixels).
    bool DrawnRect(Rect2& out) {
        CameraView view = FindCameraView(scene);
        const Mat4 projection = ProjectionMatrix(view, kScreen.x / kScreen.y);
        Vec2 origin;
        float pixelsPerMetre = 0;
        // Yields the anchor's pixel position and the pixels per metre at its depth. When it fails
        // there is no rectangle to report, and out is left unwritten.
        if (!ProjectToScreen(projection * ViewMatrix(view), projection, view.nearPlane,
                             label->position(), static_cast<int>(kScreen.x),
                             static_cast<int>(kScreen.y), origin, pixelsPerMetre))
            return false;
        // 100 units high: half of that in pixels.
        const float half = pixelsPerMetre * 0.01f * canvas->screenScale() * 100 * 0.5f;
        const Vec2 at = origin + canvas->screenShift();
        // The back is twice as wide as it is high, so half its width is 2 * half.
        out = {{at.x - 2 * half, at.y - half}, {at.x + 2 * half, at.y + half}};
        return true;
    }

    static constexpr Vec2 kScreen{844, 390};
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* label = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(KeepOnScreenScene, a_label_that_would_leave_the_view_is_drawn_inside_it_after_the_step) {
    const float margin = canvas->screenMargin * kScreen.y;
    struct Case {
        const char* what;
        Vec3 where;
    };
    const Case cases[] = {
        {"past the right edge", {12.5f, 0, 10}},
        {"past the left edge", {-12.5f, 0, 10}},
        {"above the top", {3, 5.8f, 10}},
        {"far beyond the side", {40, 0, 10}},
        {"too near to fit, drawn smaller", {0.3f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label->SetPosition(c.where);
        engine.Step();
        Rect2 r;
        ASSERT_TRUE(DrawnRect(r));
        // Half a pixel of slack on each side absorbs rounding in the projection.
        EXPECT_GE(r.min.x, margin - 0.5f);
        EXPECT_GE(r.min.y, margin - 0.5f);
        EXPECT_LE(r.max.x, kScreen.x - margin + 0.5f);
        EXPECT_LE(r.max.y, kScreen.y - margin + 0.5f);
        EXPECT_EQ(canvas->screenScale() < 1, c.where.z < 1);  // only shrunk when it must be
    }
}

TEST_F(KeepOnScreenScene, a_label_stays_on_its_anchor_when_it_fits_is_behind_or_does_not_ask) {
    label->SetPosition({12.5f, 0, 10});
    engine.Step();
    // Makes sure there is a shift to begin with, so that the zeros below prove it was cleared and
    // not just that it was never set.
    ASSERT_NE(canvas->screenShift().x, 0);
    struct Case {
        const char* what;
        Vec3 where;
        bool keepOnScreen;
    };
    const Case cases[] = {
        {"fits where it stands", {0, 0, 10}, true},
        {"behind the camera", {12.5f, 0, -10}, true},
        {"does not ask", {12.5f, 0, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label->SetPosition(c.where);
        canvas->keepOnScreen = c.keepOnScreen;
        engine.Step();
        ExpectShift(canvas->screenShift(), {0, 0});
        EXPECT_EQ(canvas->screenScale(), 1);
    }
}

TEST_F(KeepOnScreenScene, a_label_shown_during_the_frame_is_placed_before_it_is_first_drawn) {
    label->SetPosition({12.5f, 0, 10});
    label->SetActive(false);
    engine.Step();
    // Shown with no further step, so the direct call below has to place the label. The shift is
    // negative because the label stands past the right edge and has to move left.
    label->SetActive(true);  // as a speech bubble is shown from an update
    KeepWorldCanvasesOnScreen(engine.ui(), scene, kScreen);
    EXPECT_LT(canvas->screenShift().x, 0);
}

}  // namespace
}  // namespace tt
