/*
 * Checks how pointer, key and gamepad state set on Input turns into per-frame answers and joystick
 * axes. The joystick tests run a whole frame with Engine::Step and read the axes afterwards. The
 * key and pointer tests mostly call BeginFrame and EndFrame themselves, because pressed and
 * released answers last for one frame and a step would already have ended it. Pointer positions
 * are pixels with y down, while the axes have y up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_elements.h"

namespace tt {
namespace {

// One joystick on one canvas at the default 1080 x 1920 screen. No frame has run when a test
// starts, so its first Step or BeginFrame is the one that sees its first input.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        joystickObject = scene.CreateObject("Joystick", canvas);
        joystick = joystickObject->AddComponent<Joystick>();  // no UiRect: the lower half
        joystick->handleRange = 100;
        joystick->deadZone = 0.2f;
    }

    // The references below bind to parts of this engine, so it has to be declared, and so built,
    // before them.
    Engine engine;
    Scene& scene = engine.scene();
    Input& input = engine.input();
    SceneObject* joystickObject = nullptr;
    Joystick* joystick = nullptr;
};

void ExpectAxes(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// A drag's offset from the press is divided by the range of 100, cut to length 1, and read as zero
// when shorter than 0.2: 50 pixels give 0.5, 300 give 1 and 10 give 0. Values past the dead zone
// are not rescaled.
TEST_F(InputTest, joystick_axes_come_from_each_source_with_dead_zone_and_clamping) {
    // Keys at right angles add up to {1, 1}, about 1.414 long; brought back to length 1, that
    // leaves about 0.707 on each axis.
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* name;
        std::function<void(Input&)> feed;  // before the first frame
        std::function<void(Input&)> then;  // before the second frame
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        // Presses at y 1500 land in the lower half; screen y grows downwards.
        {"drag right half way",
         [](Input& i) {
             i.SetPointer({500, 1500}, true);
         },
         [](Input& i) {
             i.SetPointer({550, 1500}, true);
         },
         {0.5f, 0}},
        {"drag up past the range",
         [](Input& i) {
             i.SetPointer({500, 1500}, true);
         },
         [](Input& i) {
             i.SetPointer({500, 1200}, true);
         },
         {0, 1}},
        {"drag inside the dead zone",
         [](Input& i) {
             i.SetPointer({500, 1500}, true);
         },
         [](Input& i) {
             i.SetPointer({510, 1500}, true);
         },
         {0, 0}},
        {"drag started above the area",
         [](Input& i) {
             // The lower half starts at y 960, so this press misses it. The move that follows is a
             // full range long and would read 1 if the starting point did not decide.
             i.SetPointer({500, 500}, true);
         },
         [](Input& i) {
             i.SetPointer({600, 500}, true);
         },
         {0, 0}},
        {"drag let go",
         [](Input& i) {
             i.SetPointer({500, 1500}, true);
         },
         [](Input& i) {
             i.SetPointer({600, 1500}, false);
         },
         {0, 0}},
        {"keys W and D",
         [](Input& i) { i.SetKeyHeld("W", true), i.SetKeyHeld("d", true); },
         {},
         {d, d}},
        {"arrow left", [](Input& i) { i.SetKeyHeld("Left", true); }, {}, {-1, 0}},
        {"opposite keys cancel",
         [](Input& i) { i.SetKeyHeld("A", true), i.SetKeyHeld("D", true); },
         {},
         {0, 0}},
        {"gamepad",
         [](Input& i) {
             i.SetGamepadStick({0.6f, -0.8f});
         },
         {},
         {0.6f, -0.8f}},
        {"gamepad resting",
         [](Input& i) {
             i.SetGamepadStick({0.1f, 0.1f});
         },
         {},
         {0, 0}},
        {"gamepad beyond the rim",
         [](Input& i) {
             // The length is 5, and dividing by it keeps the direction: 3 / 5 and 4 / 5.
             i.SetGamepadStick({3, 4});
         },
         {},
         {0.6f, 0.8f}},
        {"override",
         [](Input& i) {
             i.SetJoystickAxes({0.3f, -0.4f});
         },
         {},
         {0.3f, -0.4f}},
        {"override beats keys",
         [](Input& i) {
             // W alone would give {0, 1}. No trace of it is expected, so one source replaces the
             // other instead of being added to it.
             i.SetKeyHeld("W", true), i.SetJoystickAxes({-1, 0});
         },
         {},
         {-1, 0}},
        {"drag beats keys",
         [](Input& i) {
             i.SetKeyHeld("W", true), i.SetPointer({500, 1500}, true);
         },
         [](Input& i) {
             i.SetPointer({450, 1500}, true);
         },
         {-0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;  // each case from rest
        SceneObject* canvas = fresh.scene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto* j = fresh.scene().CreateObject("Joystick", canvas)->AddComponent<Joystick>();
        j->handleRange = 100;
        j->deadZone = 0.2f;
        c.feed(fresh.input());
        fresh.Step();
        // An empty std::function throws when called, so cases that need one frame skip this part.
        if (c.then) {
            c.then(fresh.input());
            fresh.Step();
        }
        ExpectAxes(fresh.input().joystickAxes(), c.expected);
        ExpectAxes({j->Horizontal(), j->Vertical()}, c.expected);
    }
}

TEST_F(InputTest, the_drag_base_floats_to_where_the_press_began) {
    input.SetPointer({300, 1700}, true);
    engine.Step();
    input.SetPointer({300, 1600}, true);
    engine.Step();
    EXPECT_TRUE(joystick->dragging());
    // The base is in canvas units with y up, so screen y 1700 becomes 220. The handle is then 100
    // units above it, the full range, which reads as 1.
    ExpectAxes(joystick->basePosition(), {300, 1920 - 1700});
    ExpectAxes(joystick->handleOffset(), {0, 100});
    ExpectAxes(input.joystickAxes(), {0, 1});
}

TEST_F(InputTest, a_hidden_joystick_reads_zero_and_ends_its_drag) {
    input.SetPointer({500, 1500}, true);
    engine.Step();
    input.SetPointer({600, 1500}, true);
    engine.Step();
    // The component has to read zero as soon as it is hidden, before another frame runs; the
    // input's own axes are checked after the next step.
    joystickObject->SetActive(false);
    EXPECT_EQ(joystick->Horizontal(), 0);
    engine.Step();
    EXPECT_EQ(input.joystickAxes(), Vec2{});  // the drag stopped feeding the input too
}

TEST_F(InputTest, a_key_press_is_seen_in_exactly_one_frame) {
    EXPECT_TRUE(input.PressKey("space"));
    EXPECT_FALSE(input.PressKey("NoSuchKey"));
    engine.Step();
    // Read in the frame: the engine has ended it, so read through BeginFrame.
    input.PressKey("B");
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown("B"));
    EXPECT_TRUE(input.GetKeyDown("b"));
    EXPECT_FALSE(input.GetKeyDown("E"));
    input.EndFrame();
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown("B"));
}

TEST_F(InputTest, a_held_key_is_down_in_its_first_frame_and_held_after) {
    input.SetKeyHeld("Escape", true);
    input.BeginFrame();
    // Esc and Escape name the same key, so a press set under one is found under the other.
    EXPECT_TRUE(input.GetKeyDown("Esc"));
    EXPECT_TRUE(input.GetKey("Escape"));
    input.EndFrame();
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown("Escape"));
    EXPECT_TRUE(input.GetKey("Escape"));
    input.EndFrame();
    // A press and release between two frames is not lost.
    input.SetKeyHeld("E", true);
    input.SetKeyHeld("E", false);
    input.BeginFrame();
    // The key is already up when the frame begins, so down and held give different answers here.
    EXPECT_TRUE(input.GetKeyDown("E"));
    EXPECT_FALSE(input.GetKey("E"));
}

TEST_F(InputTest, a_touch_presses_in_one_frame_and_releases_in_the_next) {
    // One call supplies both the press and the release, spread over two frames so that the pointer
    // is seen down before it goes up.
    input.Touch({10, 20});
    input.BeginFrame();
    EXPECT_TRUE(input.pointerPressedThisFrame());
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(10, 20));
    input.EndFrame();
    input.BeginFrame();
    EXPECT_FALSE(input.pointerPressedThisFrame());
    EXPECT_TRUE(input.pointerReleasedThisFrame());
    EXPECT_FALSE(input.pointerDown());
    input.EndFrame();
    input.BeginFrame();
    EXPECT_FALSE(input.pointerReleasedThisFrame());
}

TEST_F(InputTest, a_press_is_seen_where_the_pointer_went_down) {
    // Three updates arrive before a frame begins. The press frame has to report the first
    // position, or a fast drag would press whatever lies at x 200 instead of what was under the
    // pointer at 100.
    input.SetPointer({100, 100}, true);
    input.SetPointer({150, 100}, true);
    input.SetPointer({200, 100}, true);
    input.BeginFrame();
    EXPECT_TRUE(input.pointerPressedThisFrame());
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 100));
    input.EndFrame();
    input.BeginFrame();  // the moves after it come in the next frame
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(200, 100));
}

}  // namespace
}  // namespace tt
