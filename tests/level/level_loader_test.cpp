/*
 * Loads levels from fixture files and inline text into a real Engine and checks both outcomes: a
 * scene built as written, or a refusal that names the file and place and leaves the scene as it
 * was. The good-level tests follow the data from JSON to objects, components, references and
 * template copies, then to the order of Awake and Start. The last tests go one step up, to the
 * level list that turns an index into a level file and lets one level hand over to the next.
 * Expected values mirror the fixture files, so a fixture and its test have to change together.
 */
#include "level/level_loader.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "level/field_json.h"
#include "level/level_list.h"
#include "level/level_test_types.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/visual.h"

namespace tt::leveltest {
namespace {

// GoogleTest builds a new fixture object for each test, so the engine and scene start fresh, while
// the recorder's calls and the log outlive a test and have to be cleared in SetUp.
class LevelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLevelTestTypes();
        LifeRecorder::calls().clear();
        log::Clear();
    }
    LevelLoadResult Load(const std::string& fixture) {
        return LoadLevelFile(engine, Fixture(fixture));
    }
    // Templates hang under a root of their own that scene.roots() does not list, so leftovers
    // there need a separate count.
    size_t TemplateCount() { return scene.templateRoot()->childCount(); }

    Engine engine;
    Scene& scene = engine.scene();
};

struct BrokenCase {
    const char* file;
    const char* error;  // expected inside the message, after "fixtures/<file>: "
};

// One row per fixture, each matched as a fragment of the message. Rows that begin with ": "
// overlap the colon that ends the file name, which pins the place directly behind it. Indices in
// the paths count from 0, so /objects/0/children/1 is the second child of the first object. The
// row for part_missing.json names another file, parts/nowhere.json; as the test also looks for the
// fixture's own name, that message has to contain both.
const BrokenCase kBroken[] = {
    {"unknown_top_key.json", "/objectz: unknown key \"objectz\" in a level"},
    {"not_an_object.json", "/: a level is an object"},
    {"no_level_name.json", "/: a level needs a \"name\""},
    {"negative_next_level.json", "/nextLevel: a level index counts from 0, got -1"},
    {"unknown_object_key.json", "/objects/0/colour: unknown key \"colour\" in an object"},
    {"object_without_name.json", "/objects/0: an object needs a \"name\""},
    {"name_with_slash.json", "/objects/0/name: an object name cannot contain '/'"},
    {"unknown_component.json", "/objects/0/components/0/type: unknown component type \"Nope\""},
    {"unknown_field.json", "/objects/0/components/0/fields/sped: Probe has no field \"sped\""},
    {"float_refuses_string.json",
     "/objects/0/components/0/fields/speed: expected a number, got \"fast\""},
    {"int_refuses_fraction.json",
     "/objects/0/components/0/fields/count: expected an integer, got 1.5"},
    {"int_refuses_string.json",
     "/objects/0/components/0/fields/count: expected an integer, got \"x\""},
    {"int_out_of_range.json",
     "/objects/0/components/0/fields/count: 99999999999 is out of range for an integer field"},
    {"bool_refuses_number.json",
     "/objects/0/components/0/fields/flag: expected true or false, got 1"},
    {"unknown_enum_name.json",
     "/objects/0/components/0/fields/mood: unknown value \"Sleepy\" (expected one of Calm, Busy, "
     "Angry)"},
    {"enum_index_out_of_range.json",
     "/objects/0/components/0/fields/mood: index 3 is out of range"},
    {"short_vector.json", "/objects/0/position: expected an array of 3 numbers, got [1,2]"},
    {"bad_colour.json", "/objects/0/components/0/fields/tint: expected a colour"},
    {"colour_out_of_range.json",
     "/objects/0/components/0/fields/tint/0: colour channels go from 0 to 1, got 255"},
    {"bad_list_element.json",
     "/objects/0/components/0/fields/weights/1: expected a number, got \"x\""},
    {"unknown_record_field.json",
     "/objects/0/components/0/fields/main/loud: this record has no field \"loud\""},
    {"missing_reference.json",
     "/objects/0/components/0/fields/target: \"World/Nobody\" names no object"},
    {"component_reference_wrong_type.json",
     "/objects/0/components/0/fields/partner/component: a Counter does not fit this field, which "
     "refers to a Probe"},
    {"component_reference_nothing_fits.json",
     "/objects/0/components/0/fields/partner: \"Other\" has no component that fits this field"},
    {"duplicate_sibling.json",
     "/objects/0/children/1/name: another object under \"World\" is already named \"A\""},
    {"duplicate_root.json", "/objects/1/name: another root object is already named \"World\""},
    {"duplicate_placed_name.json",
     "/objects/0/children/1/template: another object under \"Forest\" is already named \"Tree\""},
    {"missing_template.json", "/objects/0/template: no template is named \"Tree\""},
    {"template_places_itself.json",
     "/templates/0/name: the template \"Plot\" places itself (Plot -> Design -> Plot)"},
    {"part_escapes_folder.json",
     "/parts/0: a part is a relative path inside the level's folder, got \"../good.json\""},
    {"part_missing.json", "fixtures/parts/nowhere.json: no such level part"},
    {"bad_layer.json", "/objects/0/layer: a layer goes from 0 to 31, got 40"},
    {"bad_shape.json", "/objects/0/visual/shape: unknown shape \"torus\""},
    {"unknown_operation.json",
     "/objects/0/components/0/fields/onFire/0/operation: Counter has no operation \"Hop\" (its "
     "operations: Hit, Add)"},
    {"operation_on_no_component.json",
     "/objects/0/components/0/fields/onFire/0/operation: no component of \"World\" has an "
     "operation "
     "\"Hop\""},
    {"action_component_missing.json",
     "/objects/0/components/0/fields/onFire/0/component: \"World\" has no Counter component"},
    {"action_target_missing.json",
     "/objects/0/components/0/fields/onFire/0/target: \"Gone\" names no object"},
    {"action_wrong_argument_count.json",
     "/objects/0/components/0/fields/onFire/0/args: Fire(int) takes 1 argument, got 0"},
    {"action_wrong_argument_kind.json",
     "/objects/0/components/0/fields/onFire/0/args/0: expected an integer, got \"twice\""},
    {"fields_in_later_object.json",
     "/objects/1/components/0/fields/target: \"Nowhere\" names no object"},
    {"syntax_error.json", ": line 3, column 33: syntax error while parsing object key"},
    {"duplicate_key.json", ": /objects/0/position: the key \"position\" appears twice"},
    {"too_deep.json", ": line 1: arrays and objects nest deeper than 100 levels"},
    {"reserve_on_an_object.json",
     "/objects/0/reserve: only a template (at the top of \"templates\") reserves copies"},
    {"reserve_too_many.json",
     "/templates/0/reserve: a template reserves 0 to 1000 copies, got 5000"},
    {"number_past_range.json",
     ": line 3, column 60: /objects/0/position/1: number overflow parsing '1e400'"},
};

TEST_F(LevelLoaderTest, broken_levels_are_refused_with_file_path_and_reason_and_leave_nothing) {
    // An object that was there before the loads shows that undoing a refused level removes what
    // the level made and nothing else. The same scene serves the whole table, so anything left by
    // one row would still be there for the next.
    SceneObject* before = scene.CreateObject("AlreadyThere");
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.file);
        LevelLoadResult r = Load(c.file);
        EXPECT_FALSE(r.ok);
        const std::string prefix = std::string("fixtures/") + c.file + ": ";
        EXPECT_NE(r.error.find(prefix), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // An ASSERT, because the next line indexes roots()[0] and would read past the end of an
        // empty list.
        ASSERT_EQ(scene.roots().size(), 1u) << "nothing of a refused level stays";
        EXPECT_EQ(scene.roots()[0].get(), before);
        EXPECT_EQ(TemplateCount(), 0u);
    }
    // AlreadyThere has no components, so a single one counted here would have come from a refused
    // level.
    EXPECT_EQ(scene.componentCount(), 0u);
}

TEST_F(LevelLoaderTest, a_missing_file_is_an_error_that_names_it) {
    LevelLoadResult r = Load("no_such_level.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no_such_level.json: no such level file"), std::string::npos) << r.error;
}

TEST_F(LevelLoaderTest, any_nesting_depth_or_garbage_is_refused_without_crashing) {
    // Far past the limit of 100 nested levels. Code that recursed once per bracket could run out
    // of stack here, so the depth has to be refused before anything descends that far.
    const std::string deep(200000, '[');
    // Besides the deep nesting: no text at all, bytes that are not UTF-8 outside and inside a
    // string, a number too large for a double, valid JSON that is not an object, and a rotation
    // with huge but parseable angles.
    const std::string cases[] = {
        deep,
        "",
        "\xff\xfe",
        "{\"name\": \"x\", \"objects\": [{\"name\": \"\xc3\"}]}",
        "{\"name\": 1e999}",
        "null",
        "{\"name\":\"x\",\"objects\":[{\"name\":\"A\",\"rotation\":[1e38,-1e38,3e38]}]}"};
    for (const std::string& text : cases) {
        LevelLoadResult r = LoadLevelText(engine, text, "odd.json");
        // Either outcome is accepted, as the point is a clean answer. A level that loads must have
        // made its one root, and DestroyAll then empties the scene so that the next case starts
        // from nothing.
        if (r.ok) {
            EXPECT_EQ(scene.roots().size(), 1u);
            scene.DestroyAll();
            continue;
        }
        // rfind with position 0 can match at the very start only, so this checks that the message
        // begins with the name the text was loaded under.
        EXPECT_EQ(r.error.rfind("odd.json: ", 0), 0u) << r.error;
        EXPECT_TRUE(scene.roots().empty());
    }
}

TEST_F(LevelLoaderTest, bytes_after_the_json_are_refused_with_where_they_start) {
    const std::string level = "{\"name\": \"x\",\n \"objects\": [{\"name\": \"A\"}]}";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {level + std::string("\0{\"objects\": 5}", 15),
         "line 2, column 29: a NUL byte; a level file is JSON text, with nothing after the JSON"},
        {level + std::string("\n\0", 2), "line 3, column 1: a NUL byte"},
        {level + " {\"name\": \"y\"}", "expected end of input"},
        {level + "x", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        LevelLoadResult r = LoadLevelText(engine, c.text, "tail.json");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.rfind("tail.json: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_TRUE(scene.roots().empty());
    }
    EXPECT_TRUE(LoadLevelText(engine, level + " \n\t\r\n", "blanks.json").ok)
        << "blanks may follow";
}

TEST_F(LevelLoaderTest, a_good_level_builds_objects_transforms_visuals_and_components) {
    LevelLoadResult r = Load("good.json");
    ASSERT_TRUE(r.ok) << r.error;
    // The next level is reported twice, in the load's result and in the info kept for the engine;
    // the hand-over between levels reads the second.
    EXPECT_EQ(r.nextLevel, 1);
    EXPECT_EQ(CurrentLevelInfo(engine).name, "Good");
    EXPECT_EQ(CurrentLevelInfo(engine).nextLevel, 1);

    ASSERT_EQ(scene.roots().size(), 3u);
    EXPECT_EQ(scene.roots()[0]->name(), "World");
    EXPECT_EQ(scene.roots()[1]->name(), "Camp") << "a placed object keeps its place among siblings";
    EXPECT_EQ(scene.roots()[2]->name(), "Later");

    SceneObject* world = scene.Find("World");
    EXPECT_EQ(world->tag(), "Ground");
    EXPECT_EQ(world->layer(), 2);
    EXPECT_EQ(world->localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(world->localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(world->localScale(), Vec3(2, 2, 2));
    // Checked with ASSERT because the lines below dereference the visual.
    ASSERT_NE(world->visual(), nullptr);
    EXPECT_EQ(world->visual()->shape, Shape::Box);
    EXPECT_EQ(world->visual()->size, Vec3(10, 1, 10));
    EXPECT_EQ(world->visual()->offset, Vec3(0, -0.5f, 0));
    EXPECT_EQ(world->visual()->color, Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_FALSE(world->visual()->castShadow);
    EXPECT_TRUE(world->visual()->unlit);
    EXPECT_FALSE(world->GetComponent<Counter>()->enabled());

    SceneObject* forest = scene.Find("World/Forest");
    ASSERT_EQ(forest->childCount(), 3u);
    EXPECT_EQ(forest->child(0)->name(), "Tree1");
    EXPECT_EQ(forest->child(1)->name(), "Stump");
    EXPECT_EQ(forest->child(2)->name(), "Tree2");

    Probe* probe = world->GetComponent<Probe>();
    EXPECT_EQ(probe->target.get(), scene.Find("Later/Inner")) << "references may point forward";
    EXPECT_EQ(probe->partner.get(), scene.Find("Later")->GetComponent<Probe>());
    // Invoking the event shows that its actions were bound to the right component and arguments:
    // the Counter on Later, a different object from the one that owns the event, ends with 4 hits
    // and the reason "bonus".
    probe->onFire.Invoke();
    Counter* counter = scene.Find("Later")->GetComponent<Counter>();
    EXPECT_EQ(counter->hits, 4);
    EXPECT_EQ(counter->lastReason, "bonus");
    // Inner is switched off, yet the Probe's reference to it above was resolved, so being inactive
    // does not hide an object from references or from Find.
    EXPECT_FALSE(scene.Find("Later/Inner")->activeSelf());
}

TEST_F(LevelLoaderTest, every_field_kind_reads_back_as_the_level_wrote_it) {
    ASSERT_TRUE(Load("good.json").ok);
    std::ifstream in(Fixture("good.json"));
    // Takes the fields of the first component of the first object straight from the file, without
    // the loader. The fixture therefore has to keep World's Probe in that position.
    const nlohmann::json written =
        nlohmann::json::parse(in)["objects"][0]["components"][0]["fields"];
    Probe* probe = scene.Find("World")->GetComponent<Probe>();
    // Whole objects are compared, so the fixture must hold exactly the keys that FieldsToJson
    // gives, in the form it gives them. A new Probe field that is read back but not written in
    // good.json fails here.
    EXPECT_EQ(FieldsToJson(*probe), written);

    // And written again into a fresh component, field by field, it reads the same.
    Probe* copy = scene.CreateObject("Copy")->AddComponent<Probe>();
    // Writes go through the same single-field path that tools or tests would use by hand, and the
    // references among them are given as scene paths, so the copy ends up pointing at the same
    // objects as the original.
    for (auto it = written.begin(); it != written.end(); ++it) {
        std::string error;
        EXPECT_TRUE(WriteFieldJson(*copy, it.key(), it.value(), &error)) << error;
    }
    EXPECT_EQ(FieldsToJson(*copy), written);
}

TEST_F(LevelLoaderTest, placed_templates_are_deep_copies_with_their_own_overrides) {
    ASSERT_TRUE(Load("good.json").ok);
    SceneObject* tree = scene.FindTemplate("Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->GetComponent<Probe>()->awake()) << "templates stay out of play";

    SceneObject* tree1 = scene.Find("World/Forest/Tree1");
    EXPECT_EQ(tree1->tag(), "Tree");
    EXPECT_EQ(tree1->layer(), 3);
    EXPECT_EQ(tree1->localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(tree1->visual()->shape, Shape::Cylinder);
    // 0x7a is 122, so the red channel is 122 / 255, about 0.478; the tolerance allows for rounding
    // in the conversion.
    EXPECT_NEAR(tree1->visual()->color.r, 0x7a / 255.0f, 1e-6);
    Probe* p1 = tree1->GetComponent<Probe>();
    EXPECT_EQ(p1->label, "tree");
    EXPECT_EQ(p1->target.get(), scene.Find("World/Forest/Tree1/Crown"))
        << "references inside the template point at the copy";
    ASSERT_EQ(p1->onFire.calls.size(), 1u);
    // Targets inside an event's calls need the same redirection as plain reference fields. Without
    // it, firing the copy's event would act on the template's Crown.
    EXPECT_EQ(p1->onFire.calls[0].target.get(), scene.Find("World/Forest/Tree1/Crown"));
    EXPECT_TRUE(p1->awake());

    SceneObject* tree2 = scene.Find("World/Forest/Tree2");
    EXPECT_FALSE(tree2->activeSelf());
    ASSERT_EQ(tree2->components().size(), 2u)
        << "a listed type the copy has is overridden, not added";
    Probe* p2 = tree2->GetComponent<Probe>();
    // The override replaces count alone: label still holds the template's "tree", so fields that a
    // placement does not list keep their copied values.
    EXPECT_EQ(p2->count, 9);
    EXPECT_EQ(p2->label, "tree");
    EXPECT_FALSE(p2->awake()) << "an inactive placed object does not wake";
    EXPECT_NE(tree2->GetComponent<Counter>(), nullptr);
    // Crown comes from the template and Nest from the placement; added children go behind the
    // copied ones.
    ASSERT_EQ(tree2->childCount(), 2u);
    EXPECT_EQ(tree2->child(0)->name(), "Crown");
    EXPECT_EQ(tree2->child(1)->name(), "Nest");

    SceneObject* camp = scene.Find("Camp");
    EXPECT_EQ(camp->localScale(), Vec3(3, 3, 3));
    EXPECT_EQ(camp->visual()->shape, Shape::Cylinder) << "visual keys override one by one";
    EXPECT_EQ(camp->visual()->color, Color(1, 0, 0, 1));
    // Camp was recoloured to pure red just above, so a green of 82 / 255, about 0.32, shows that
    // the template has a visual of its own that the override did not touch.
    EXPECT_EQ(tree->visual()->color.g, 0x52 / 255.0f);
    // Making copies must not redirect the template's own reference either. The "#templates" prefix
    // lets Find look below the template root.
    EXPECT_EQ(tree->GetComponent<Probe>()->target.get(), scene.Find("#templates/Tree/Crown"));
}

TEST_F(LevelLoaderTest, templates_place_templates_and_every_copy_is_complete) {
    LevelLoadResult r = Load("nested_templates.json");
    ASSERT_TRUE(r.ok) << r.error;
    // The same checks run for two houses under different parents, so each copy has to be complete
    // in itself and not merely the first one made.
    for (const char* house : {"Town/House1", "Street/House2"}) {
        SCOPED_TRACE(house);
        SceneObject* plot = scene.Find(house);
        ASSERT_NE(plot, nullptr);
        ASSERT_EQ(plot->childCount(), 3u);
        EXPECT_EQ(plot->child(0)->name(), "Pad");
        EXPECT_EQ(plot->child(1)->name(), "FloorA") << "placed copies keep their place in order";
        SceneObject* tile = scene.Find(std::string(house) + "/FloorB/Tile2");
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->localPosition(), Vec3(0, 0, 1));
        EXPECT_EQ(tile->visual()->shape, Shape::Box);
        Probe* a = scene.Find(std::string(house) + "/FloorA")->GetComponent<Probe>();
        Probe* b = scene.Find(std::string(house) + "/FloorB")->GetComponent<Probe>();
        EXPECT_EQ(a->label, "design");
        // FloorA and FloorB share the label and tile checks of one design but differ in count: 1
        // is the value FloorA gets without an override, and 7 is set where FloorB is placed.
        EXPECT_EQ(a->count, 1);
        EXPECT_EQ(b->count, 7) << "a placed copy's override";
        EXPECT_EQ(a->target.get(), scene.Find(std::string(house) + "/FloorA/Tile1"))
            << "references inside nested copies point at the copy's own objects";
        EXPECT_TRUE(a->awake());
    }
    EXPECT_NE(scene.Find("Street/Lamp1"), nullptr) << "a part's objects may place its templates";
}

TEST_F(LevelLoaderTest, a_placement_edits_the_copied_children_it_names_and_adds_the_others) {
    // Two depths are covered. Shop1 edits the copied Board and the Pad below it directly in the
    // level, while the Street template edits the Board of a Shop it places itself, which Street1
    // then has to inherit. Shop2 is placed without edits as the control.
    LevelLoadResult r = LoadLevelText(engine, R"({"name": "x", "templates": [
        {"name": "Shop", "children": [
          {"name": "Board", "components": [{"type": "Probe", "fields": {"label": "board", "count": 1}}],
           "children": [{"name": "Pad", "components": [{"type": "Probe"}]}]}]},
        {"name": "Street", "children": [{"name": "Corner", "template": "Shop", "children": [
          {"name": "Board", "position": [1, 0, 0]}]}]}],
      "objects": [
        {"name": "House"},
        {"name": "Shop1", "template": "Shop", "children": [
          {"name": "Board", "position": [0, 2, 0], "components": [{"type": "Probe", "fields": {"target": "House"}}],
           "children": [{"name": "Pad", "components": [{"type": "Probe", "fields": {"count": 8}}]},
                        {"name": "Sign"}]},
          {"name": "Extra"}]},
        {"name": "Shop2", "template": "Shop"},
        {"name": "Street1", "template": "Street"}]})",
                                      "inline.json");
    ASSERT_TRUE(r.ok) << r.error;
    SceneObject* board = scene.Find("Shop1/Board");
    ASSERT_NE(board, nullptr);
    // Children are matched by name: Board exists in the copy, so it is edited in place, while
    // Extra has no match and is added. Adding both would give 3 children, two of them named Board.
    EXPECT_EQ(scene.Find("Shop1")->childCount(), 2u) << "Board edited, Extra added";
    EXPECT_EQ(board->localPosition(), Vec3(0, 2, 0));
    ASSERT_EQ(board->components().size(), 1u) << "the copied Probe is edited, not doubled";
    // The placement sets target alone, so the label "board" has to survive from the template.
    EXPECT_EQ(board->GetComponent<Probe>()->label, "board");
    EXPECT_EQ(board->GetComponent<Probe>()->target.get(), scene.Find("House"));
    EXPECT_EQ(scene.Find("Shop1/Board/Pad")->GetComponent<Probe>()->count, 8) << "at any depth";
    EXPECT_NE(scene.Find("Shop1/Board/Sign"), nullptr);
    EXPECT_EQ(scene.Find("Shop2/Board")->GetComponent<Probe>()->target.get(), nullptr)
        << "other copies keep the template's values";
    // Pad's Probe lists no fields in the template, so 3 is the starting value of count; the 8
    // given to Shop1's Pad must not show up here.
    EXPECT_EQ(scene.Find("Shop2/Board/Pad")->GetComponent<Probe>()->count, 3);
    EXPECT_EQ(scene.Find("Street1/Corner/Board")->localPosition(), Vec3(1, 0, 0))
        << "an edit inside a template reaches its copies";
}

TEST_F(LevelLoaderTest, an_error_in_a_part_names_the_part_file_and_nothing_of_the_level_stays) {
    LevelLoadResult r = Load("part_broken.json");
    EXPECT_FALSE(r.ok);
    // The index is counted within the part: /objects/1 is the second object of broken_part.json,
    // wherever the part's objects would end up in the level.
    EXPECT_NE(
        r.error.find("fixtures/parts/broken_part.json: /objects/1/layer: a layer goes from 0"),
        std::string::npos)
        << r.error;
    EXPECT_TRUE(scene.roots().empty());
}

TEST_F(LevelLoaderTest, every_awake_of_a_load_runs_after_all_fields_are_set_and_before_any_start) {
    ASSERT_TRUE(Load("lifecycle.json").ok);
    // The recorder for a notes its peer as it wakes. It wakes before b and still knows b's label,
    // so b's fields were set before the first Awake ran. No Start appears yet, and c is missing
    // because its object is inactive.
    EXPECT_EQ(LifeRecorder::calls(),
              (std::vector<std::string>{"a.Awake(peer b)", "b.Awake", "d.Awake"}));
    // Start waits for the first frame and follows the order of the Awakes.
    engine.Step();
    EXPECT_EQ(LifeRecorder::calls(),
              (std::vector<std::string>{"a.Awake(peer b)", "b.Awake", "d.Awake", "a.Start",
                                        "b.Start", "d.Start"}));
    // Activating the object wakes its component at once, with no Step in between.
    scene.Find("C")->SetActive(true);
    EXPECT_EQ(LifeRecorder::calls().back(), "c.Awake");
}

TEST_F(LevelLoaderTest, a_refused_level_wakes_nothing) {
    // A is valid and comes first; the fault is the reference in B. A recorder that woke as soon as
    // its own object was built would leave a call behind, so waking has to wait until the
    // references of the whole level are resolved.
    LevelLoadResult r = LoadLevelText(engine, R"({"name": "x", "objects": [
        {"name": "A", "components": [{"type": "LifeRecorder", "fields": {"label": "a"}}]},
        {"name": "B", "components": [{"type": "LifeRecorder", "fields": {"peer": "Nobody"}}]}]})",
                                      "inline.json");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(LifeRecorder::calls().empty());
    EXPECT_TRUE(scene.roots().empty());
}

TEST_F(LevelLoaderTest, a_template_reserves_storage_for_its_copies_and_a_refused_level_none) {
    // This text is a printf format: its one %s adds components to object A. Any other percent sign
    // put into the JSON would have to be doubled.
    const char* level = R"({"name": "x", "templates": [
        {"name": "Coin", "reserve": 5, "components": [{"type": "LifeRecorder"}]}],
        "objects": [{"name": "A"%s}]})";
    char refused[512], loaded[512];
    // Both levels come from the same text and differ in A alone: an unknown component type makes
    // the first one fail, and an empty insert lets the second one load. snprintf cuts off at 512
    // bytes, so a longer level needs larger buffers.
    std::snprintf(refused, sizeof refused, level, R"(, "components": [{"type": "Nope"}])");
    std::snprintf(loaded, sizeof loaded, level, "");
    EXPECT_FALSE(LoadLevelText(engine, refused, "refused.json").ok);
    EXPECT_LT(scene.recycledCount(), 5u) << "only what the refused level made itself is kept";
    ASSERT_TRUE(LoadLevelText(engine, loaded, "inline.json").ok);
    // The count is exact although a refused load came before it on the same scene, so storage left
    // over from that load must not add to the 10.
    EXPECT_EQ(scene.recycledCount(), 10u) << "five objects and five components";
    EXPECT_TRUE(LifeRecorder::calls().empty()) << "reserved copies never wake";
}

TEST_F(LevelLoaderTest, the_level_list_loads_levels_by_index_and_hands_over) {
    LevelList list = LoadLevelList(Fixture("levels.json"));
    ASSERT_TRUE(list.ok) << list.error;
    ASSERT_EQ(list.files.size(), 2u);
    // The loader has to be installed before the first load by index, since it is what maps the
    // engine's level numbers to the files of the list.
    engine.SetLevelLoader(MakeLevelLoader(list));
    ASSERT_TRUE(engine.LoadLevelNow(0));
    EXPECT_NE(scene.Find("A"), nullptr);
    // Taken into a variable first, because the info describes the current level and is replaced by
    // the load that follows.
    const int next = CurrentLevelInfo(engine).nextLevel;
    EXPECT_EQ(next, 1);
    // LoadLevelNow above had its result ready on return; this request is followed by a Step, after
    // which A is gone, B stands in its place and the current index is 1.
    engine.LoadLevel(next);
    engine.Step();
    EXPECT_EQ(scene.Find("A"), nullptr);
    EXPECT_NE(scene.Find("B"), nullptr);
    EXPECT_EQ(engine.currentLevel(), 1);
    EXPECT_EQ(CurrentLevelInfo(engine).name, "Game");

    // The list has 2 files, so indices 0 and 1 exist. An index past the end gives false and a log
    // line, and the ASSERT below keeps back() from being called on an empty log.
    EXPECT_FALSE(engine.LoadLevelNow(5));
    ASSERT_FALSE(log::Lines().empty());
    EXPECT_NE(log::Lines().back().text.find("there is no level 5"), std::string::npos);
}

TEST_F(LevelLoaderTest, broken_level_lists_are_refused_with_the_entry_at_fault) {
    // Entries count from 0, so /levels/1 is the second file of a list. good.json is a proper level
    // handed in as a list: it is refused at its "name" key, which a list does not have.
    const std::pair<const char*, const char*> cases[] = {
        {"levels_missing_file.json", "levels_missing_file.json: /levels/1: no level file"},
        {"levels_not_strings.json",
         "levels_not_strings.json: /levels/1: expected a level file name, got 7"},
        {"good.json", "good.json: /name: unknown key \"name\" in a level list"},
        {"nowhere.json", "nowhere.json: no such level list"},
    };
    for (auto& [file, error] : cases) {
        LevelList list = LoadLevelList(Fixture(file));
        EXPECT_FALSE(list.ok);
        // The fault in two of the lists is in the second entry, so this also checks that the entry
        // before it is not handed out as half a list.
        EXPECT_TRUE(list.files.empty());
        EXPECT_NE(list.error.find(error), std::string::npos) << list.error;
    }
}

}  // namespace
}  // namespace tt::leveltest
