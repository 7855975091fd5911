/*
 * Checks that ChoiceTurntable puts turning copies of the selectable figures before the camera
 * while the choice panel is active, and hides them after it closes. The fixture hands the
 * component a panel, a camera and three inactive figures. The tests then act on it through the
 * panel's active flag and engine.Step, and read the outcome from showing() and previews().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/choice_turntable.h"

namespace tt {
namespace {

class ChoiceTurntableTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera = scene.CreateObject("Main Camera");
        camera->SetPosition({0, 19, -17.5f});
        camera->SetEulerAngles({55, 0, 0});
        panel = scene.CreateObject("ChoiceScreen");
        SceneObject* looks = scene.CreateObject("Looks");
        turntable = scene.CreateObject("Chooser")->AddComponent<ChoiceTurntable>();
        turntable->panel = panel;
        turntable->viewCamera = camera;
        for (const char* name : {"Farmer", "Builder", "Sailor"}) {
            SceneObject* look = scene.CreateObject(name, looks);
            scene.CreateObject("Torso", look);
            look->SetActive(false);  // the player wears none until a choice is made
            turntable->figures.emplace_back(look);
        }
    }

    // Members are initialised in declaration order, so the engine has to stand before the
    // reference taken from it.
    Engine engine{EngineConfig{7, 0.125f}};
    Scene& scene = engine.scene();
    SceneObject* camera = nullptr;
    SceneObject* panel = nullptr;
    ChoiceTurntable* turntable = nullptr;
};

TEST_F(ChoiceTurntableTest,
       figures_stand_in_front_of_the_camera_and_turn_while_the_choice_is_open) {
    engine.Step();
    ASSERT_TRUE(turntable->showing());
    ASSERT_EQ(turntable->previews().size(), 3u);
    Quat before[3];
    for (size_t i = 0; i < 3; ++i) {
        SceneObject* p = turntable->previews()[i].get();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->activeInHierarchy());
        EXPECT_NE(p, turntable->figures[i].get());
        EXPECT_FALSE(turntable->figures[i]->activeSelf());  // the player's own look stays off
        ASSERT_NE(p->Find("Torso"), nullptr);               // a full copy of the figure
        // The dot product with the unit forward vector is the depth along the view, so a figure
        // behind the camera would give a negative number and fail.
        const Vec3 toFigure = p->position() + Vec3{0, turntable->midHeight, 0} - camera->position();
        EXPECT_GT(Dot(toFigure, camera->forward()), 5.0f);  // ahead of the camera
        before[i] = p->rotation();
    }
    // Left to right across the view.
    EXPECT_LT(Dot(turntable->previews()[0]->position(), camera->right()),
              Dot(turntable->previews()[2]->position(), camera->right()));

    engine.Step();
    for (size_t i = 0; i < 3; ++i) {
        const Quat now = turntable->previews()[i]->rotation();
        // The dot product of two unit directions is the cosine of the angle between them. A limit
        // of 0.999 is about 2.6 degrees, so one step has to turn a figure further than that.
        const Vec3 was = before[i] * Vec3::Forward(), is = now * Vec3::Forward();
        EXPECT_LT(Dot(was, is), 0.999f) << "figure " << i << " did not turn";
        EXPECT_NEAR(is.y, 0.0f, 1e-4f);  // about its vertical axis only
    }
}

TEST_F(ChoiceTurntableTest, figures_are_hidden_once_the_choice_closes) {
    engine.Step();
    ASSERT_TRUE(turntable->showing());
    panel->SetActive(false);
    engine.Step();
    EXPECT_FALSE(turntable->showing());
    // Closing must deactivate the copies, not destroy them: the handle has to stay valid before
    // the active flag is read.
    for (const Handle<SceneObject>& p : turntable->previews()) {
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->activeInHierarchy());
    }
}

}  // namespace
}  // namespace tt
