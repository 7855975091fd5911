/*
 * Checks which button a press reaches, what it runs, and how elements are laid out on their
 * canvases. Buttons built here carry action lists that call the probe's Note by name, which
 * appends to gNotes; a test taps the screen, steps the engine and compares the notes in order. A
 * touch takes two steps: the press list runs in the first, release and click in the second. The
 * layout tests change components between steps and then read the nodes that UiSystem holds.
 * Pointer positions have y down, canvas rectangles y up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registration.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_elements.h"
#include "platform/ui/ui_types.h"

namespace tt {
namespace {

// Global so that the probe and the tests see the same list. SetUp empties it, and loops that tap
// in several cases empty it again so that notes do not run on from one case to the next.
std::vector<std::string> gNotes;

// Receives the buttons' action lists.
class UiTestProbe : public ComponentOf<UiTestProbe> {
public:
    TT_COMPONENT(UiTestProbe);
    void Note(std::string what) { gNotes.push_back(std::move(what)); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNotes.clear();
        RegisterUiTypes();
        // The lists name the component and the operation as strings, so both have to be registered
        // before a list runs.
        AddOperation(RegisterComponentType<UiTestProbe>(), "Note", &UiTestProbe::Note);
        probe = scene.CreateObject("Probe");
        probe->AddComponent<UiTestProbe>();
        canvas = MakeCanvas("Canvas", 0);
    }

    SceneObject* MakeCanvas(const std::string& name, int sortOrder) {
        SceneObject* o = scene.CreateObject(name);
        o->AddComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }

    // A centred rectangle of `size` at `offset` from the parent's centre.
    SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vec2 size,
                          Vec2 offset = {}) {
        SceneObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<UiRect>();
        r->size = size;
        r->anchoredPosition = offset;
        return o;
    }

    // Stores probe as the target, so it can be used once SetUp has made that object. The call
    // holds target, component name, operation name and arguments, in that order.
    ActionList Say(const std::string& what) {
        ActionList list;
        list.calls.push_back({probe, "UiTestProbe", "Note", {std::string(what)}});
        return list;
    }

    // A button whose lists note "<label>.press", ".release" and ".click".
    Button* MakeButton(const std::string& label, SceneObject* parent, Vec2 size = {200, 100},
                       Vec2 offset = {}) {
        SceneObject* o = MakeRect(label, parent, size, offset);
        // The image catches presses too: with the button component switched off, it still blocks
        // what lies below.
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onPress = Say(label + ".press");
        b->onRelease = Say(label + ".release");
        b->onClick = Say(label + ".click");
        return b;
    }

    // The press and the release are handed out in consecutive frames, so two steps finish the tap
    // and leave nothing over for the next one.
    void Tap(Vec2 screen) {
        input.Touch(screen);
        engine.StepFrames(2);
    }

    Engine engine;
    Scene& scene = engine.scene();
    Input& input = engine.input();
    SceneObject* probe = nullptr;
    SceneObject* canvas = nullptr;
    const Vec2 centre{540, 960};  // screen pixels of the canvas centre at the default size
};

using Notes = std::vector<std::string>;

TEST_F(UiTest, a_tap_on_a_button_runs_press_then_release_then_click) {
    MakeButton("b", canvas);
    input.Touch(centre);
    engine.Step();
    EXPECT_EQ(gNotes, Notes{"b.press"});
    engine.Step();
    EXPECT_EQ(gNotes, (Notes{"b.press", "b.release", "b.click"}));
}

TEST_F(UiTest, a_click_needs_the_release_over_the_same_button) {
    // The centres lie at x 540 - 300 = 240 and 540 + 300 = 840, so a covers 140 to 340 and b 740
    // to 940. The button that took the press keeps it: a gets the release even over b, but no
    // click, and b gets nothing.
    MakeButton("a", canvas, {200, 100}, {-300, 0});
    MakeButton("b", canvas, {200, 100}, {300, 0});
    input.SetPointer({240, 960}, true);  // on a
    engine.Step();
    input.SetPointer({840, 960}, true);  // dragged onto b
    engine.Step();
    input.SetPointer({840, 960}, false);
    engine.Step();
    EXPECT_EQ(gNotes, (Notes{"a.press", "a.release"}));
}

TEST_F(UiTest, a_press_outside_every_button_runs_nothing) {
    MakeButton("b", canvas);
    Tap({100, 100});
    EXPECT_TRUE(gNotes.empty());
}

TEST_F(UiTest, a_button_that_cannot_interact_swallows_the_press) {
    struct Case {
        const char* name;
        std::function<void(Button&)> disable;
        bool blocksTheButtonBelow;
    };
    const std::vector<Case> cases = {
        {"flag off", [](Button& b) { b.interactable = false; }, true},
        {"group not interactable",
         [](Button& b) { b.object().AddComponent<CanvasGroup>()->interactable = false; }, true},
        {"component disabled", [](Button& b) { b.SetEnabled(false); },
         true},  // its image still catches
        {"object hidden", [](Button& b) { b.object().SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gNotes.clear();
        SceneObject* root = MakeRect(c.name, canvas, {1080, 1920});
        // Both buttons cover the same place and top is the later sibling, so a note from below
        // shows that top let the press through.
        MakeButton("below", root);
        Button* top = MakeButton("top", root);
        c.disable(*top);
        Tap(centre);
        const Notes reached = {"below.press", "below.release", "below.click"};
        EXPECT_EQ(gNotes, c.blocksTheButtonBelow ? Notes{} : reached);
        // Hidden so that this case's buttons stay out of the next one.
        root->SetActive(false);
    }
}

TEST_F(UiTest, the_top_most_button_wins) {
    // Later siblings draw over earlier ones, children over their parents,
    // and a canvas of a higher sort order over everything of a lower one.
    SceneObject* front = MakeCanvas("Front", 5);
    scene.Find("Front")->SetSiblingIndex(0);  // first in the hierarchy, yet on top
    // The parent covers x 240 to 840. The sibling is centred at 740 and covers 540 to 940, so the
    // tap at 540 meets its left edge, which counts as inside. The front button covers screen x 290
    // to 390 and y 710 to 810, because its offset of +200 points up and lowers screen y.
    Button* parent = MakeButton("parent", canvas, {600, 600});
    MakeButton("child", &parent->object());
    MakeButton("sibling", canvas, {400, 400}, {200, 0});
    MakeButton("front", front, {100, 100}, {-200, 200});

    Tap(centre);                  // child and sibling overlap the parent here
    Tap({540 - 250, 960});        // only the parent
    Tap({540 - 200, 960 - 200});  // the front canvas over the parent
    EXPECT_EQ(gNotes, (Notes{"sibling.press", "sibling.release", "sibling.click", "parent.press",
                             "parent.release", "parent.click", "front.press", "front.release",
                             "front.click"}));
}

TEST_F(UiTest, an_overlay_blocks_presses_unless_its_group_lets_them_through) {
    struct Case {
        const char* name;
        std::function<void(CanvasGroup&)> set;
        bool reachesButton;
    };
    const std::vector<Case> cases = {
        {"opaque overlay", [](CanvasGroup&) {}, false},
        {"blocksRaycasts off", [](CanvasGroup& g) { g.blocksRaycasts = false; }, true},
        {"fully transparent", [](CanvasGroup& g) { g.alpha = 0; }, true},
        {"half transparent", [](CanvasGroup& g) { g.alpha = 0.5f; }, false},
    };
    MakeButton("b", canvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gNotes.clear();
        SceneObject* overlay = MakeRect("Overlay", canvas, {1080, 1920});
        // The image's own colour is half transparent in each case and still blocks; it is the
        // group that lets presses through, by blocksRaycasts or by an alpha of 0.
        overlay->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
        c.set(*overlay->AddComponent<CanvasGroup>());
        Tap(centre);
        const Notes reached = {"b.press", "b.release", "b.click"};
        EXPECT_EQ(gNotes, c.reachesButton ? reached : Notes{});
        // Left showing, an overlay that blocks would also cover the button in the cases after it.
        overlay->SetActive(false);
    }
}

TEST_F(UiTest, hiding_a_pressed_button_drops_its_release_and_click) {
    Button* b = MakeButton("b", canvas);
    // Follows the note in the same press list, so the button hides itself while it is pressed. The
    // tap's release comes a frame later and has to find it no longer pressed.
    b->onPress.calls.push_back({&b->object(), "", "SetActive", {false}});
    Tap(centre);
    EXPECT_EQ(gNotes, Notes{"b.press"});
    EXPECT_FALSE(b->pressed());
}

TEST_F(UiTest, the_runner_presses_buttons_by_operation_name) {
    Button* b = MakeButton("b", canvas);
    // No pointer and no step are involved: the operation runs the button's list at once. With
    // interactable off, Click adds no note.
    for (const char* op : {"Press", "Release", "Click"})
        EXPECT_TRUE(InvokeOperation(b->object(), "Button", op, {}));
    b->interactable = false;
    InvokeOperation(b->object(), "Button", "Click", {});
    EXPECT_EQ(gNotes, (Notes{"b.press", "b.release", "b.click"}));
}

TEST_F(UiTest, rectangles_follow_anchors_pivot_and_scale_to_the_screen) {
    input.SetScreenSize({540, 960});  // half the reference size: scale 0.5
    SceneObject* corner = MakeRect("Corner", canvas, {200, 100});
    auto* r = corner->GetComponent<UiRect>();
    // Anchor and pivot are both at the bottom left, so the position is the lower left corner: x 20
    // to 220, y 40 to 140 in canvas units. On the 960 high screen at scale 0.5 the top edge lands
    // at 960 - 140 * 0.5 = 890.
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = {20, 40};
    SceneObject* bar =
        MakeRect("Bar", canvas, {-100, 50});  // stretched across, 50 in from each side
    auto* br = bar->GetComponent<UiRect>();
    // With the anchors apart, size is added to the distance between them: 1080 - 100 = 980,
    // centred, gives 50 to 1030. The pivot at the top hangs the bar from 1920 down to 1870.
    br->anchorMin = {0, 1};
    br->anchorMax = {1, 1};
    br->pivot = {0.5f, 1};
    SceneObject* popped = MakeRect("Popped", canvas, {100, 100});
    // Scale grows the rectangle about its pivot, here the centre: 540 and 960 plus or minus 100 in
    // place of 50.
    popped->SetLocalScale({2, 2, 1});

    engine.Step();
    const UiSystem& ui = engine.ui();
    const Rect2 c = ui.NodeOf(*corner)->rect;
    EXPECT_EQ(c.min, Vec2(20, 40));
    EXPECT_EQ(c.max, Vec2(220, 140));
    const Rect2 s = ui.NodeOf(*corner)->screenRect;  // y down, half size
    EXPECT_EQ(s.min, Vec2(10, 960 - 70));
    EXPECT_EQ(s.max, Vec2(110, 960 - 20));
    const Rect2 b = ui.NodeOf(*bar)->rect;
    EXPECT_EQ(b.min, Vec2(50, 1870));
    EXPECT_EQ(b.max, Vec2(1030, 1920));
    const Rect2 p = ui.NodeOf(*popped)->rect;
    EXPECT_EQ(p.min, Vec2(440, 860));
    EXPECT_EQ(p.max, Vec2(640, 1060));
}

TEST_F(UiTest, a_button_tints_its_image_when_pressed_and_when_disabled) {
    Button* b = MakeButton("b", canvas);
    Image* image = b->object().GetComponent<Image>();
    input.Touch(centre);
    engine.Step();
    EXPECT_EQ(image->tint, b->pressedColor);
    // The touch's release comes in this frame, and the tint has to be back to normal in the same
    // one.
    engine.Step();
    EXPECT_EQ(image->tint, b->normalColor);
    b->interactable = false;
    engine.Step();
    EXPECT_EQ(image->tint, b->disabledColor);
}

TEST_F(UiTest, a_quiet_frame_lays_out_nothing_and_each_kind_of_change_lays_out_its_canvas_again) {
    // No case touches this canvas, so a count of 1 after a change means that it was left alone.
    SceneObject* other = MakeCanvas("Other", 1);
    MakeRect("Still", other, {50, 50});
    struct Case {
        const char* name;
        std::function<void(SceneObject& box)> change;
        std::function<bool(const UiSystem& ui, const SceneObject& box)> shows;
        int frames = 1;  // until the change has happened (destruction waits for a frame's end)
    };
    auto rectOf = [](const UiSystem& ui, const SceneObject& o) { return ui.NodeOf(o)->rect; };
    const std::vector<Case> cases = {
        {"a field written through a pointer, as tweens do",
         [](SceneObject& box) {
             box.GetComponent<UiRect>()->anchoredPosition = {100, 0};
         },
         [&](const UiSystem& ui, const SceneObject& box) {
             return rectOf(ui, box).min == Vec2(590, 910);
         }},
        {"a group's alpha", [](SceneObject& box) { box.GetComponent<CanvasGroup>()->alpha = 0.5f; },
         [](const UiSystem& ui, const SceneObject& box) { return ui.NodeOf(box)->alpha == 0.5f; }},
        {"a move",
         [](SceneObject& box) {
             // The local position adds to the layout, with y up: the lower edge goes from 910 to
             // 1010.
             box.SetLocalPosition({0, 100, 0});
         },
         [&](const UiSystem& ui, const SceneObject& box) {
             return rectOf(ui, box).min == Vec2(490, 1010);
         }},
        {"a hidden child shown", [](SceneObject& box) { box.FindChild("Hidden")->SetActive(true); },
         [](const UiSystem& ui, const SceneObject& box) {
             return ui.NodeOf(*box.FindChild("Hidden")) != nullptr;
         }},
        {"a child added",
         [this](SceneObject& box) {
             MakeRect("Added", &box, {10, 10});
         },
         [](const UiSystem& ui, const SceneObject& box) {
             return ui.NodeOf(*box.FindChild("Added")) != nullptr;
         }},
        {"an image disabled",
         [](SceneObject& box) { box.GetComponent<Image>()->SetEnabled(false); },
         [](const UiSystem& ui, const SceneObject& box) {
             return ui.NodeOf(box)->image == nullptr;
         }},
        {"an object destroyed",
         [this](SceneObject& box) { scene.Destroy(box.FindChild("Hidden")); },
         [](const UiSystem& ui, const SceneObject& box) {
             // There is no child left to look up a node for, so the check is that the tree has
             // lost it while other nodes remain.
             return box.FindChild("Hidden") == nullptr && ui.nodes().size() > 0;
         },
         2},
    };
    const UiSystem& ui = engine.ui();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* box = MakeRect("Box", canvas, {100, 100});
        box->AddComponent<Image>();
        box->AddComponent<CanvasGroup>();
        MakeRect("Hidden", box, {10, 10})->SetActive(false);
        // The first step lays out the new box and the second has to find nothing to do. Without
        // this the box's own creation would hide whether the change was noticed.
        engine.StepFrames(2);
        EXPECT_EQ(ui.lastLaidOut(), 0);
        c.change(*box);
        // lastLaidOut tells about the latest step. A destroyed child goes at the end of the first,
        // so it takes the second to lay out without it.
        engine.StepFrames(c.frames);
        EXPECT_EQ(ui.lastLaidOut(), 1);  // only the canvas that changed
        EXPECT_TRUE(c.shows(ui, *box));
        scene.Destroy(box);
        engine.Step();
    }
}

TEST_F(UiTest, canvases_that_come_go_and_trade_places_each_lay_out_their_own_elements) {
    // Each canvas's layout lists travel with it between places; a mix-up
    // would show one canvas's elements under another or lose some.
    auto makeCanvas = [&](const std::string& name, int elements) {
        SceneObject* c = MakeCanvas(name, 0);
        for (int i = 0; i < elements; ++i) MakeRect(name + std::to_string(i), c, {10, 10});
        return c;
    };
    SceneObject* a = makeCanvas("A", 5);
    SceneObject* b = makeCanvas("B", 2);
    SceneObject* c = makeCanvas("C", 3);
    const UiSystem& ui = engine.ui();
    // Counts the canvas's own node as well, so 5 elements make 6. The pointer is compared but not
    // followed, which lets C be counted after it is destroyed.
    auto shown = [&](const SceneObject* o) {
        size_t n = 0;
        for (const UiNode& node : ui.nodes()) n += &node.canvas->object() == o;
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        size_t a, b, c;
    };
    SceneObject* d = nullptr;
    const Step steps[] = {
        {"all shown", [] {}, 6, 3, 4},
        {"A hidden: B and C move up a place", [&] { a->SetActive(false); }, 0, 3, 4},
        {"A back, B hidden",
         [&] {
             a->SetActive(true);
             b->SetActive(false);
         },
         6, 0, 4},
        {"C destroyed, D made",
         [&] {
             // Destruction waits for the frame's end, so D is made while C still exists and cannot
             // take over its address, which would make C's count wrong.
             scene.Destroy(c);
             d = makeCanvas("D", 7);
         },
         6, 0, 0},
        {"B back", [&] { b->SetActive(true); }, 6, 3, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        engine.StepFrames(2);
        EXPECT_EQ(shown(a), step.a);
        EXPECT_EQ(shown(b), step.b);
        EXPECT_EQ(shown(c), step.c);  // compared by address only once destroyed
    }
    EXPECT_EQ(shown(d), 8u);
    // A canvas without elements still has its own node, which brings the total to 18.
    EXPECT_EQ(ui.nodes().size(), 1u + 6 + 3 + 8);  // the fixture's canvas too
}

TEST_F(UiTest, canvas_groups_multiply_their_alphas_down_the_tree) {
    SceneObject* panel = MakeRect("Panel", canvas, {500, 500});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* inner = MakeRect("Inner", panel, {100, 100});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* loner = MakeRect("Loner", inner, {10, 10});
    auto* own = loner->AddComponent<CanvasGroup>();
    own->alpha = 0.8f;
    // Starts the product afresh: 0.8 stays 0.8, where the groups above would make it 0.5 * 0.5 *
    // 0.8 = 0.2.
    own->ignoreParentGroups = true;
    engine.Step();
    EXPECT_FLOAT_EQ(engine.ui().NodeOf(*inner)->alpha, 0.25f);
    EXPECT_FLOAT_EQ(engine.ui().NodeOf(*loner)->alpha, 0.8f);
}

}  // namespace
}  // namespace tt
