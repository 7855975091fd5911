// The guide's words on a phone: its speech bubbles float in the world, so
// their size on the screen depends on where the camera stands. Played through
// the first tasks by the autopilot, every moment a bubble is up must show its
// words large enough to read at the phone sizes, upright and on its side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/bot/autopilot.h"
#include "platform/camera/camera_view.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "support/game_levels.h"

namespace tt {
namespace {

// The smallest text a thumb-held phone reads without squinting, in screen points.
constexpr float kReadablePixels = 12;

struct Screen {
    const char* name;
    int width, height;
    float smallest = 1e9f;  // the smallest text seen on it, in pixels
};

// How tall a bubble's words stand on a screen this frame, in pixels; -1 when
// it lies behind the camera (a shot that looks away from the guide), where
// nothing of it is drawn.
float TextPixels(const SceneObject& bubble, const CameraView& camera, const Screen& screen) {
    const Text* text = nullptr;
    for (const auto& child : bubble.children())
        if ((text = child->GetComponent<Text>())) break;
    if (!text) return 0;
    const float aspect = float(screen.width) / float(screen.height);
    const Mat4 projection = ProjectionMatrix(camera, aspect);
    Vec2 where;
    float pixelsPerMetre = 0;
    if (!ProjectToScreen(projection * ViewMatrix(camera), projection, camera.nearPlane,
                         bubble.position(), screen.width, screen.height, where, pixelsPerMetre))
        return -1;
    return text->fontSize * bubble.lossyScale().y * pixelsPerMetre;
}

TEST(GuideSpeech, the_guides_bubbles_read_at_phone_sizes_through_the_first_tasks) {
    Engine engine;
    engine.SetStore(MakeMemoryStore());
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    SceneObject* first = engine.scene().Find("Guide/FirstSpeech");
    SceneObject* second = engine.scene().Find("Guide/SecondSpeech");
    ASSERT_TRUE(first && second);

    Screen screens[] = {{"390x844", 390, 844}, {"844x390", 844, 390}};
    int shownFrames[2] = {0, 0};
    bot::Autopilot pilot(engine);
    while (engine.time().time() < 60 && pilot.TimeOf("guide explained task 2") < 0) {
        pilot.Tick();
        engine.Step();
        const CameraView camera = FindCameraView(engine.scene());
        int i = 0;
        for (const SceneObject* bubble : {first, second}) {
            // Once the pop-in has settled: its punch starts from nothing.
            if (bubble->activeInHierarchy() && !engine.tweens().IsTweening(*bubble)) {
                ++shownFrames[i];
                for (Screen& s : screens)
                    if (const float pixels = TextPixels(*bubble, camera, s); pixels >= 0)
                        s.smallest = std::min(s.smallest, pixels);
            }
            ++i;
        }
    }
    ASSERT_GE(pilot.TimeOf("guide explained task 2"), 0) << pilot.activity();
    EXPECT_GT(shownFrames[0], 0);
    EXPECT_GT(shownFrames[1], 0);
    for (const Screen& s : screens) EXPECT_GE(s.smallest, kReadablePixels) << "on " << s.name;
}

}  // namespace
}  // namespace tt
