// The words the default level puts on signs and labels: none of them is a
// path of the level (a template's or an object's), as a template copied with
// its references renamed would show.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/ui_elements.h"
#include "support/game_levels.h"

namespace tt {
namespace {

TEST(LevelTexts, no_sign_or_label_of_the_default_level_shows_a_path) {
    Engine engine;
    engine.SetStore(MakeMemoryStore());
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    std::string wrong;
    int labels = 0;
    for (Component* c : engine.scene().ComponentsOfType<Text>()) {
        if (!c) continue;
        const std::string& words = static_cast<Text*>(c)->text;
        ++labels;
        const bool path = words.starts_with("#templates/") ||
                          (words.find('/') != std::string::npos && engine.scene().Find(words));
        if (path) wrong += "\n  " + c->object().path() + ": \"" + words + "\"";
    }
    EXPECT_GT(labels, 20);
    EXPECT_TRUE(wrong.empty()) << "labels that show a path:" << wrong;
}

}  // namespace
}  // namespace tt
