// A small game level built in code: GameManager with its records, the HUD
// (UIController, InGamePanel, a money box and three resource boxes, the
// vibration faces, the debug panel) and GameController. Fields may be changed
// between Build() and the first Step(), which runs every Start.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_types.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/material_hud_box.h"
#include "feedback/ui_controller.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_elements.h"

namespace tt {

// The raw pointers below refer to objects in the engine's scene and are not deleted here.
// Googletest makes a new fixture for each test, so level changes do not carry over, but the log is
// shared and has to be cleared.
class GameSceneFixture : public ::testing::Test {
protected:
    // Types are registered before any component is made. The log is cleared before Build(), so
    // lines from an earlier test cannot satisfy HasWarning() while warnings from building stay
    // visible.
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        Build();
    }

    // The count text sits on a child of the box, so deactivating the box hides the number with it.
    MaterialHudBox* MakeBox(const std::string& name, SceneObject* parent) {
        SceneObject* box = scene().CreateObject(name, parent);
        SceneObject* label = scene().CreateObject("Count", box);
        auto* hud = box->AddComponent<MaterialHudBox>();
        hud->countTxt = label->AddComponent<Text>();
        return hud;
    }

    void Build() {
        // Holds waking back until the references between the components are set; otherwise a
        // component could wake while its fields are still null.
        scene().SuspendWaking();
        SceneObject* gmObject = scene().CreateObject("GameManager");
        gm = gmObject->AddComponent<GameManager>();
        gm->resourcesManager.moneyCount = 100;
        // The order matters: an entry is matched to a HUD box by its index, so entry 2, Brick,
        // belongs to the third box.
        gm->resourcesManager.resourcesList = {{"Wood", 0, 1}, {"Box", 0, 5}, {"Brick", 0, 2}};
        gm->speedValuesArr = {1, 2, 3};
        SceneObject* speed = scene().CreateObject("SpeedLabel", gmObject);
        speedLabel = speed->AddComponent<Text>();
        // Agrees with the first speed, and lets a test see that a refused press left the label
        // alone.
        speedLabel->text = "x1";
        gm->timeSpeed_X_ValueTxt = speedLabel;

        SceneObject* canvas = scene().CreateObject("Canvas");
        ui = canvas->AddComponent<UIController>();
        SceneObject* panelObject = scene().CreateObject("InGamePanel", canvas);
        panel = panelObject->AddComponent<InGamePanel>();
        ui->inGamePanel = panel;
        moneyBox = MakeBox("Money", panelObject);
        panel->money_MaterialHudBox = moneyBox;
        // Pushed to both lists in the same order, so boxes[i] is the box the panel uses for
        // resource i. The names differ from the ledger's, which does no harm because they are not
        // used for matching here.
        for (const char* kind : {"WoodBox", "FurnitureBox", "BrickBox"}) {
            boxes.push_back(MakeBox(kind, panelObject));
            panel->resource_MaterialHudBoxList.push_back(boxes.back());
        }
        vibrationOn = scene().CreateObject("VibrationOn", panelObject);
        vibrationOff = scene().CreateObject("VibrationOff", panelObject);
        panel->vibrationOnObj = vibrationOn;
        panel->vibrationOffObj = vibrationOff;
        debugPanel = scene().CreateObject("DebugPanel", panelObject);
        debugPanel->SetActive(false);
        panel->debugPanel = debugPanel;

        gc = scene().CreateObject("GameController")->AddComponent<GameController>();
        scene().ResumeWaking();
    }

    Scene& scene() { return engine.scene(); }
    // A reference to the ledger inside GameManager, so a test that writes through it changes the
    // live game state without showing or saving anything.
    ResourcesManager& ledger() { return gm->resourcesManager; }
    const std::string& moneyText() const { return moneyBox->countTxt->text; }
    // Matches part of the text, at warning level only, among the lines logged since the last
    // log::Clear(). Clear first when an earlier warning could match too.
    bool HasWarning(const std::string& part) const {
        for (const LogLine& l : log::Lines())
            if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) return true;
        return false;
    }

    Engine engine;
    GameManager* gm = nullptr;
    GameController* gc = nullptr;
    UIController* ui = nullptr;
    InGamePanel* panel = nullptr;
    MaterialHudBox* moneyBox = nullptr;
    std::vector<MaterialHudBox*> boxes;
    Text* speedLabel = nullptr;
    SceneObject* vibrationOn = nullptr;
    SceneObject* vibrationOff = nullptr;
    SceneObject* debugPanel = nullptr;
};

}  // namespace tt
