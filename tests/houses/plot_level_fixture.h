// The default level played in-process on an SQLite save in a temporary
// directory, with the first house plot behind its paid site. The character is
// walked with the joystick and the design panels are pressed on screen, as a
// player would; Restart() closes the game and opens it again on the same save.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "houses/design_btn.h"
#include "houses/design_panel.h"
#include "houses/tile.h"
#include "platform/base/log.h"
#include "platform/camera/camera_rig.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"
#include "support/level_on_save.h"

namespace tt {

class PlotLevelTest : public testsupport::LevelOnSaveTest {
protected:
    static constexpr const char* kPlot = "Block1Storey1";

    PlotLevelTest() : LevelOnSaveTest("plots") {}

    void SetUp() override {
        LevelOnSaveTest::SetUp();
        Open([this] {
            // A character chosen and the plot site paid, as after the first minutes of play.
            store().SetInt("Character Chosen", 1);
            store().SetInt("PlotsconstructionHaveItems0", 450);
            store().SetInt("BrickyardconstructionHaveItems0", 200);
            store().SetInt("moneyCount", 1000);
        });
    }
    // A new engine on the save file with the level loaded; `before` runs
    // between the load and the first frame.
    void Open(const std::function<void()>& before = {}) {
        OpenLevel(std::string(THUMBTOWN_SOURCE_DIR) + "/levels/game.json", before);
        // The restore runs at the end of the plot's third frame.
        engine_->StepFrames(4);
    }
    void Restart() { Open(); }

    BuildingController& plot() { return *Find(kPlot)->GetComponent<BuildingController>(); }
    PlayerController& player() { return *PlayerController::instance; }
    SceneObject& playerObject() { return player().object(); }
    ResourcesManager& ledger() { return GameManager::instance->resourcesManager; }
    TutorialController& tutorial() { return *TutorialController::instance; }
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    std::string Label(const std::string& counter) {  // "FloorCount" or "WallCount"
        SceneObject* o = Find(std::string(kPlot) + "/" + counter + "/Count");
        if (!o || !o->activeInHierarchy()) return "hidden";
        return o->GetComponent<Text>()->text;
    }
    int Carried() {
        const Stacker* back = player().stacker.get();
        return back && back->collector ? static_cast<int>(back->collector->childCount()) : 0;
    }
    // World position of something in the plot.
    Vec3 At(const std::string& path) { return Find(std::string(kPlot) + "/" + path)->position(); }

    // Walks the character to `target` with the joystick, the way the game
    // turns the stick through the camera; answers whether it got there.
    bool WalkTo(Vec3 target, float radius = 0.25f, float seconds = 20) {
        Input& input = engine_->input();
        const bool arrived = StepUntil(
            [&] {
                Vec3 d = target - playerObject().position();
                d.y = 0;
                const float distance = std::sqrt(d.x * d.x + d.z * d.z);
                if (distance <= radius) return true;
                const CameraRig& rig = engine_->cameraRig();
                const Vec3 f = rig.forward(), r = rig.right();
                const float det = f.x * r.z - r.x * f.z;
                Vec2 axes{(f.x * d.z - f.z * d.x) / det, (d.x * r.z - r.x * d.z) / det};
                axes = axes * (1.0f / std::max(axes.Length(), 1e-6f));
                input.SetJoystickAxes(axes * std::clamp(distance / 1.0f, 0.3f, 1.0f));
                return false;
            },
            seconds);
        input.SetJoystickAxes({});
        engine_->Step();
        return arrived;
    }
    // Walks along the points in turn.
    bool WalkThrough(const std::vector<Vec3>& points, float radius = 0.25f) {
        for (const Vec3& p : points)
            if (!WalkTo(p, radius)) return false;
        return true;
    }

    // Touches the middle of `button` on screen; false if a thumb could not press it now.
    bool Press(const std::string& path) {
        SceneObject* button = Find(path);
        if (!button || !button->activeInHierarchy()) return false;
        const UiNode* node = engine_->ui().NodeOf(*button);
        if (!node || !node->screenSpace) return false;
        const Vec2 centre = node->screenRect.center();
        if (engine_->ui().PointerTargetAt(centre) != button->GetComponent<Button>()) return false;
        engine_->input().Touch(centre);
        engine_->StepFrames(3);
        return true;
    }

    // The plot's pads: stand on one until its panel opens, then press a design.
    bool ChooseDesign(const std::string& pad, const std::string& panel, int design) {
        const std::string panelPath = std::string(kPlot) + "/Panels/" + panel;
        // The panel stops the character wherever it is on the pad when it opens.
        WalkTo(At(pad), 0.3f, 10);
        if (!StepUntil([&] { return Shown(panelPath); }, 3)) return Failed(panel + " not shown");
        StepSeconds(0.4f);  // the buttons' punch
        if (!Press(panelPath + "/Buttons/Design" + std::to_string(design)))
            return Failed("design " + std::to_string(design) + " of " + panel + " not pressable");
        if (!StepUntil([&] { return !Shown(panelPath); }, 2)) return Failed(panel + " stays open");
        return true;
    }

    bool Failed(const std::string& why) {
        ADD_FAILURE() << why;
        return false;
    }

    // Items of the stock's resource on the back (0 wood, 2 bricks).
    int CarriedOf(int resourceIndex) {
        const auto& list = resourceIndex == 0 ? ledger().woodResources : ledger().brickResources;
        return static_cast<int>(list.size());
    }
    static int KindOf(const std::string& stock) { return stock.starts_with("Sawmill") ? 0 : 2; }

    // Fills the back at a spawner's stock until `count` items of its resource are carried.
    bool Gather(const std::string& stock, int count, float seconds = 40) {
        const int kind = KindOf(stock);
        SceneObject* s = Find(stock);
        if (!s) return false;
        const Vec3 spot = s->position();
        // Along the island's middle, clear of the other stocks on the way.
        const Vec3 lane{0, 0, spot.z};
        WalkTo(lane, 0.3f);
        const bool full = StepUntil(
            [&] {
                if (CarriedOf(kind) >= count || Carried() >= ledger().resourceCapacity) return true;
                // Step off and on again: each item is picked up as the character meets it.
                WalkTo(spot + Vec3{0.2f, 0, 0}, 0.15f, 2);
                WalkTo(spot + Vec3{-0.2f, 0, 0}, 0.15f, 2);
                return CarriedOf(kind) >= count || Carried() >= ledger().resourceCapacity;
            },
            seconds);
        WalkTo(lane, 0.3f);
        return full && CarriedOf(kind) >= count;
    }

    int CartCount() {
        const Stacker* cart = player().furnitureStacker.get();
        return cart && cart->collector ? static_cast<int>(cart->collector->childCount()) : 0;
    }
    // Pays the furniture workshop for `count` boxes on its pad and loads them into the cart.
    bool FetchBoxes(int count) {
        SceneObject* output = Find("FurnitureWorkshop/Output/Boxes");
        if (!output) return false;
        const Vec3 pad = Find("FurnitureWorkshop/InputPad")->position();
        WalkTo({0, 0, pad.z + 0.8f}, 0.3f);  // north of the stocks and the halls
        WalkTo(pad, 0.3f);
        if (!StepUntil([&] { return static_cast<int>(output->childCount()) >= count; }, 30))
            return Failed("the workshop made " + std::to_string(output->childCount()) + " boxes");
        const Vec3 spot = Find("FurnitureWorkshop/Output")->position() + Vec3{0.35f, 0, 0.35f};
        // Round the hall on its open side, then back and forth over the boxes.
        WalkTo(spot + Vec3{1.2f, 0, 1.5f}, 0.3f, 5);
        for (int i = 0; i < 10 && CartCount() < count; ++i) {
            WalkTo(spot + Vec3{1.2f, 0, 0}, 0.2f, 3);
            WalkTo(spot + Vec3{-0.3f, 0, 0}, 0.2f, 3);
        }
        WalkTo(spot + Vec3{1.5f, 0, 1.5f}, 0.3f, 3);
        return CartCount() >= count ||
               Failed("the cart holds " + std::to_string(CartCount()) + ", the output " +
                      std::to_string(output->childCount()) + " at " +
                      std::to_string(playerObject().position().x) + "," +
                      std::to_string(playerObject().position().z));
    }

    // Walks over every dirt tile of the plot.
    void DigAll() {
        const Vec3 c = plot().object().position();
        for (float z : {-1.2f, 0.0f, 1.2f}) {
            WalkTo(c + Vec3{-2.4f, 0, z}, 0.3f);
            WalkTo(c + Vec3{2.4f, 0, z}, 0.3f);
        }
    }

    // Walks over every listed tile, in order.
    void WalkOverTiles(const std::vector<Handle<Tile>>& tiles, size_t limit = 1000) {
        std::vector<Vec3> spots;
        for (const auto& t : tiles)
            if (t && spots.size() < limit) spots.push_back(t->startPos);
        for (const Vec3& p : spots) {
            WalkTo(p, 0.2f);
            StepSeconds(0.1f);
        }
    }

    // Lays tiles of `tiles` (the plot's floor or wall list) with items from
    // `stock`, a back load at a time, until `count` are laid or none remain.
    bool LayTiles(std::vector<Handle<Tile>>& tiles, const std::string& stock, size_t count = 1000) {
        size_t laid = 0;
        for (int trip = 0; trip < 10 && laid < count && !tiles.empty(); ++trip) {
            const int room = ledger().resourceCapacity - Carried() + CarriedOf(KindOf(stock));
            const int load = static_cast<int>(
                std::min({tiles.size(), count - laid, static_cast<size_t>(std::max(room, 1))}));
            if (!Gather(stock, load)) return false;
            const size_t before = tiles.size();
            WalkOverTiles(tiles, static_cast<size_t>(load));
            laid += before - tiles.size();
        }
        return laid >= count || tiles.empty();
    }

    int Int(const std::string& key) { return store().GetInt(key, -99); }
    bool HasErrorOrWarning() const { return log::CountAtLeast(LogLevel::Warning) > 0; }
    std::string LogText() const {
        std::string s;
        for (const LogLine& l : log::Lines())
            if (l.level >= LogLevel::Warning) s += l.text + "\n";
        return s;
    }
};

}  // namespace tt
