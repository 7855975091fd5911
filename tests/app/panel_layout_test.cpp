// The choice panels of the default level (floor, walls, furniture, tenants)
// on phone screens held upright and on their side: an open panel must leave
// the money counter clear, since the choice is about what the money buys,
// and must fit the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "houses/customer_panel.h"
#include "houses/design_panel.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "support/game_levels.h"

namespace tt {
namespace {

bool Overlap(const Rect2& a, const Rect2& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST(PanelLayout, an_open_choice_panel_fits_a_phone_screen_and_leaves_the_money_counter_clear) {
    Engine engine;
    std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
    testsupport::SeedFirstSitesPaid(*store);
    store->SetInt("Character Chosen", 1);
    engine.SetStore(std::move(store));
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    engine.Step();
    SceneObject* counter = engine.scene().Find("Canvas/InGamePanel/Hud/Counters/MoneyBox");
    ASSERT_TRUE(counter && counter->activeInHierarchy());

    std::vector<SceneObject*> panels;
    engine.scene().ForEachInPlay<DesignPanel>(
        [&](DesignPanel* p) { panels.push_back(&p->object()); });
    engine.scene().ForEachInPlay<CustomerPanel>(
        [&](CustomerPanel* p) { panels.push_back(&p->object()); });
    ASSERT_GE(panels.size(), 4u);

    std::string wrong;
    for (SceneObject* panel : panels) {
        std::vector<SceneObject*> opened;  // the panel and whatever above it was hidden
        for (SceneObject* o = panel; o; o = o->parent())
            if (!o->activeSelf()) opened.push_back(o);
        for (SceneObject* o : opened) o->SetActive(true);
        for (Vec2 screen : {Vec2{390, 844}, Vec2{844, 390}}) {
            engine.ui().UpdateLayout(engine.scene(), screen);
            const UiNode* p = engine.ui().NodeOf(*panel);
            const UiNode* c = engine.ui().NodeOf(*counter);
            if (!p || !c) {
                wrong += "\n  " + panel->path() + ": not laid out";
                continue;
            }
            const std::string where = "\n  " + panel->path() + " on " +
                                      std::to_string(int(screen.x)) + "x" +
                                      std::to_string(int(screen.y)) + ": ";
            if (Overlap(p->screenRect, c->screenRect)) wrong += where + "over the money counter";
            if (p->screenRect.min.x < 0 || p->screenRect.min.y < 0 ||
                p->screenRect.max.x > screen.x || p->screenRect.max.y > screen.y)
                wrong += where + "past the screen's edge";
        }
        for (SceneObject* o : opened) o->SetActive(false);
    }
    EXPECT_TRUE(wrong.empty()) << wrong;
}

}  // namespace
}  // namespace tt
