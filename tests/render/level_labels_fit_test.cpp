// The words of the default level against the boxes they sit in, measured
// with the font the game draws with: text is drawn at its size and never
// wrapped or shrunk, so a line longer than its box runs over the panel's
// edge. The words written in play (the guide's speeches, prices, names,
// tenants, counters) must fit as well as those the level starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "app/bot/autopilot.h"
#include "guidance/ceo_task.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/ui_elements.h"
#include "render/font.h"
#include "support/game_levels.h"

namespace tt::render {
namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The canvas units a screen-space canvas spans on a screen, as the layout sizes it.
Vec2 CanvasSpan(const Canvas& canvas, Vec2 screen) {
    return screen * (1.0f / canvas.ScaleFor(screen));
}

// The size of an object's box in canvas units on `screen`, following the
// anchors up to the canvas; nothing when there is no canvas above it.
std::optional<Vec2> BoxSize(const SceneObject& object, Vec2 screen) {
    if (const Canvas* canvas = object.GetComponent<Canvas>();
        canvas && !object.GetComponent<UiRect>()) {
        if (canvas->renderMode == CanvasMode::WorldSpace) return std::nullopt;
        return CanvasSpan(*canvas, screen);
    }
    const UiRect* rect = object.GetComponent<UiRect>();
    if (!rect) return object.parent() ? BoxSize(*object.parent(), screen) : std::nullopt;
    const Vec2 stretch = rect->anchorMax - rect->anchorMin;
    if (stretch.x == 0 && stretch.y == 0) return rect->size;
    if (const Canvas* canvas = object.GetComponent<Canvas>();
        canvas && canvas->renderMode == CanvasMode::ScreenSpace)
        return CanvasSpan(*canvas, screen);
    if (!object.parent()) return std::nullopt;
    const std::optional<Vec2> parent = BoxSize(*object.parent(), screen);
    if (!parent) return std::nullopt;
    return Vec2{parent->x * stretch.x + rect->size.x, parent->y * stretch.y + rect->size.y};
}

int Lines(const std::string& words) {
    return 1 + static_cast<int>(std::count(words.begin(), words.end(), '\n'));
}

class LevelLabelsFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFontPath)) GTEST_SKIP() << kFontPath << " is not installed";
        std::string error;
        ASSERT_TRUE(font_.Load(kFontPath, &error)) << error;
        engine_.SetStore(MakeMemoryStore());
        ASSERT_TRUE(testsupport::StartGameLevel(engine_, 1));
    }

    // Where `words` at `text`'s size would spill out of its box on either
    // phone screen: empty when they fit.
    std::string Overflow(const Text& text, const std::string& words) const {
        const float tolerance = 2;  // canvas units: anti-aliasing, not a spill
        for (Vec2 screen : {Vec2{390, 844}, Vec2{844, 390}}) {
            const std::optional<Vec2> box = BoxSize(text.object(), screen);
            if (!box) return {};
            const float width = font_.Width(words, text.fontSize);
            const float height = Lines(words) * font_.lineHeight() * text.fontSize;
            if (width > box->x + tolerance || height > box->y + tolerance)
                return "\n  " + text.object().path() + ": \"" + words + "\" is " +
                       std::to_string(int(width)) + "x" + std::to_string(int(height)) +
                       " in a box of " + std::to_string(int(box->x)) + "x" +
                       std::to_string(int(box->y));
        }
        return {};
    }

    Font font_;
    Engine engine_;
};

TEST_F(LevelLabelsFit, every_label_of_the_default_level_fits_its_box) {
    std::string spills;
    int measured = 0;
    for (Component* c : engine_.scene().ComponentsOfType<Text>()) {
        const Text* text = static_cast<const Text*>(c);
        if (!text || text->text.empty()) continue;
        ++measured;
        spills += Overflow(*text, text->text);
    }
    EXPECT_GT(measured, 20);
    EXPECT_TRUE(spills.empty()) << "labels larger than their boxes:" << spills;
}

TEST_F(LevelLabelsFit, every_speech_of_the_guide_fits_its_bubble) {
    const SceneObject* first = engine_.scene().Find("Guide/FirstSpeech/Text");
    const SceneObject* second = engine_.scene().Find("Guide/SecondSpeech/Text");
    ASSERT_TRUE(first && second);
    std::string spills;
    int tasks = 0;
    engine_.scene().ForEachInPlay<CEOTask>([&](const CEOTask* task) {
        ++tasks;
        spills += Overflow(*first->GetComponent<Text>(), task->firstSpeech);
        spills += Overflow(*second->GetComponent<Text>(), task->secondSpeech);
    });
    EXPECT_GT(tasks, 3);
    EXPECT_TRUE(spills.empty()) << "speeches larger than their bubbles:" << spills;
}

TEST_F(LevelLabelsFit, every_label_shown_through_a_whole_game_of_the_autopilot_fits_its_box) {
    bot::Autopilot pilot(engine_);
    std::string spills;
    int checks = 0;
    for (int frame = 0; !pilot.finished() && engine_.time().time() < 1800; ++frame) {
        pilot.Tick();
        engine_.Step();
        if (frame % 5) continue;
        ++checks;
        for (Component* c : engine_.scene().ComponentsOfType<Text>()) {
            const Text* text = static_cast<const Text*>(c);
            if (!text || text->text.empty() || !text->object().activeInHierarchy()) continue;
            const std::string spill = Overflow(*text, text->text);
            // One line per label and words: a counter that overflows every frame is one fault.
            if (!spill.empty() && spills.find(spill) == std::string::npos) spills += spill;
        }
    }
    EXPECT_TRUE(pilot.finished()) << pilot.activity();
    EXPECT_GT(checks, 100);
    EXPECT_TRUE(spills.empty()) << "labels larger than their boxes in play:" << spills;
}

}  // namespace
}  // namespace tt::render
