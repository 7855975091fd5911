#include "feedback/ui_controller.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"

namespace tt {

void UIController::Awake() {
    instance = this;
}

void UIController::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void UIController::Update() {
    if (!engine().input().pointerPressedThisFrame()) return;
    InGamePanel* panel = inGamePanel.get();
    if (!panel) return;
    if (SceneObject* hint = panel->dragToMoveObj.get(); hint && hint->activeInHierarchy())
        hint->SetActive(false);
}

}  // namespace tt
