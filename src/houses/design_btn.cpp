/*
 * Handles the press look of a design button and carries out the choice behind it. A click goes
 * through OnClickChoose, which takes the stage from the parent panel's flags, writes the index and
 * the chosen flag both to the live objects and to the store, and hands the design's children to
 * the plot. Once a stage is stored, the buttons in the panel's list are locked, so a later click
 * on them returns at once. The choice needs a parentPanel with an ownerBuilding; without them
 * nothing is changed or saved.
 */
#include "houses/design_btn.h"

#include <cstdint>

#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "houses/design_panel.h"
#include "houses/tile.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/press_feel.h"
#include "platform/ui/ui_elements.h"

namespace tt {
namespace {

// The Tile of each child of `design`, in child order, appended and made buildable.
void AppendTiles(SceneObject& design, std::vector<Handle<Tile>>& tiles) {
    tiles.reserve(tiles.size() + design.childCount());  // one growth, not one per doubling
    for (const auto& child : design.children()) {
        Tile* tile = child->GetComponent<Tile>();
        // One faulty child is reported and skipped, so the rest of the design can still be built.
        if (!tile) {
            BuildingController::ReportDataError(*child, "a design's child has no Tile");
            continue;
        }
        tiles.push_back(tile);
        tile->isBuildable = true;
    }
}

}  // namespace

void DesignBtn::Reflect(FieldVisitor& v) {
    Field(v, "floorIndex", floorIndex);
    Field(v, "wallIndex", wallIndex);
    Field(v, "furnitureIndex", furnitureIndex);
    Field(v, "parentPanel", parentPanel);
    Field(v, "design", design);
    Field(v, "interactable", interactable);
    Field(v, "defScale", defScale);
    Field(v, "upgradeBtnTransform", upgradeBtnTransform);
    Field(v, "bgImg", bgImg);
    Field(v, "normalColor", normalColor);
    Field(v, "pointerDownColor", pointerDownColor);
}

void DesignBtn::Start() {
    defScale = object().localScale();
}

void DesignBtn::OnEnable() {
    if (SceneObject* face = upgradeBtnTransform.get())
        engine().tweens().PunchScale(*face, defScale * 1.2f, 0.3f, 10, 1);
}

// A button can be hidden in the middle of a press, before OnPointerUp comes; colour and scale are
// put back here so that it does not reappear darkened.
void DesignBtn::OnDisable() {
    if (Image* bg = bgImg.get()) bg->color = normalColor;
    object().SetLocalScale(defScale);
}

PressLook DesignBtn::pressLook() const {
    return {upgradeBtnTransform.get(), defScale, bgImg.get(), normalColor, pointerDownColor};
}

void DesignBtn::OnPointerDown() {
    if (interactable) ShowPressed(engine().tweens(), pressLook());
}

void DesignBtn::OnPointerUp() {
    if (interactable) ShowReleased(engine().tweens(), pressLook());
}

void DesignBtn::OnClickChoose() {
    if (!interactable) return;
    DesignPanel* panel = parentPanel.get();
    BuildingController* plot = panel ? panel->ownerBuilding.get() : nullptr;
    if (!panel || !plot) {
        BuildingController::ReportDataError(object(),
                                            "DesignBtn has no parentPanel with an "
                                            "ownerBuilding; the choice is not made");
        return;
    }
    SceneObject* chosen = design.get();
    // A missing design is reported but does not stop the choice: index and flag are still stored
    // and the panel still closes, only no tiles or places are added.
    if (!chosen) BuildingController::ReportDataError(object(), "DesignBtn has no design");
    // Clears interactable on each live button in the panel's list. This also turns off their press
    // look, since the pointer handlers test the same flag.
    auto lockPanel = [panel] {
        for (const Handle<DesignBtn>& b : panel->designBtnsList)
            if (DesignBtn* btn = b.get()) btn->interactable = false;
    };

    // The three stages are tested separately, not as alternatives: a panel with two flags set
    // stores both choices from one click. The "designChosen" field names must stay equal to those
    // DesignPanel::LoadChosenFlags reads.
    if (panel->floorDesign) {
        plot->archeuliFloorIndex = floorIndex;
        SaveSystemManager::SaveField(plot->DesignKey("archeuliFloorIndex"),
                                     static_cast<int32_t>(floorIndex));
        panel->designChosenFloor = true;
        SaveSystemManager::SaveField(plot->DesignKey("designChosenFloor"), true);
        if (chosen) AppendTiles(*chosen, plot->floorTiles);
        lockPanel();
    }
    if (panel->wallDesign) {
        plot->archeuliWallIndex = wallIndex;
        if (chosen) AppendTiles(*chosen, plot->wallTiles);
        SaveSystemManager::SaveField(plot->DesignKey("archeuliWallIndex"),
                                     static_cast<int32_t>(wallIndex));
        panel->designChosenWall = true;
        SaveSystemManager::SaveField(plot->DesignKey("designChosenWall"), true);
        lockPanel();
    }
    if (panel->furnitureDesign) {
        plot->archeuliFurnitureIndex = furnitureIndex;
        SaveSystemManager::SaveField(plot->DesignKey("archeuliFurnitureIndex"),
                                     static_cast<int32_t>(furnitureIndex));
        panel->designChosenFurniture = true;
        SaveSystemManager::SaveField(plot->DesignKey("designChosenFurniture"), true);
        if (chosen) plot->AppendFurniturePlaces(*chosen);
        lockPanel();
    }
    if (chosen) chosen->SetActive(true);
    plot->UpdatePriceText();
    panel->HideDesignPanel();
    if (TutorialController* tutorial = TutorialController::instance.get())
        tutorial->OnCompleteTutorialStep(3);
}

}  // namespace tt
