/*
 * Draws one frame as a 3D scene with a 2D layer over it, and turns the pause menu's actions into
 * changes to the menu, the settings or the store. The 2D elements are gathered in the painter from
 * back to front, HUD, menu, then extras, and drawn together by DrawUi at the end. Vibration is
 * kept in the store, apart from Settings, so it has its own read and toggle functions here.
 */
#include "app/frontend/game_frame.h"

#include "core/settings.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/ui_drawer.h"
#include "render/ui_painter.h"

namespace tt::frontend {
namespace {

// Searches depth first, parent before children. An inactive object hides its whole subtree, so a
// panel under one is not found.
SceneObject* FindComponentObject(const SceneObject& object, const char* typeName) {
    if (!object.activeInHierarchy()) return nullptr;
    if (object.GetComponentByTypeName(typeName)) return const_cast<SceneObject*>(&object);
    for (auto& child : object.children())
        if (SceneObject* found = FindComponentObject(*child, typeName)) return found;
    return nullptr;
}

}  // namespace

void DrawGameFrame(Engine& engine, render::Renderer& renderer, render::UiPainter& painter,
                   const PauseMenu& pause, int width, int height,
                   const std::function<void(render::UiPainter&)>& extra, bool flushScene) {
    renderer.BeginFrame(width, height);
    renderer.DrawScene(engine.scene(), FindCameraView(engine.scene()),
                       static_cast<float>(engine.time().realtime()));
    if (flushScene) glFlush();
    // Layout must come before DrawUiElements, which paints from its result.
    engine.ui().UpdateLayout(engine.scene(),
                             {static_cast<float>(width), static_cast<float>(height)});
    painter.Begin(width, height, &renderer.font());
    render::DrawUiElements(engine.ui(), renderer, painter);
    pause.Draw(painter, Settings::instance.get(), VibrationOn(engine));
    if (extra) extra(painter);
    renderer.DrawUi(painter);
}

bool VibrationOn(Engine& engine) {
    // A store without the key counts as on.
    return engine.store().GetInt("hapticsEnabled", 1) != 0;
}

void ToggleVibration(Engine& engine) {
    for (auto& root : engine.scene().roots()) {
        if (SceneObject* panel = FindComponentObject(*root, "InGamePanel")) {
            // Only the first active panel is asked; a second call would flip the switch back.
            InvokeOperation(*panel, "InGamePanel", "OnClickVibrationBtn", {});
            return;
        }
    }
    engine.store().SetInt("hapticsEnabled", VibrationOn(engine) ? 0 : 1);
}

bool ApplyPauseAction(Engine& engine, PauseMenu& pause, PauseAction action) {
    switch (action) {
        case PauseAction::Resume:
            pause.Close();
            break;
        case PauseAction::Vibration:
            ToggleVibration(engine);
            break;
        case PauseAction::OpenSettings:
            pause.ShowSettings(true);
            break;
        case PauseAction::Back:
            pause.ShowSettings(false);
            break;
        case PauseAction::ChangeSetting:
            // Works on the row and step that PointerUp remembered; without a Settings instance the
            // press has no effect.
            if (Settings* settings = Settings::instance.get()) pause.ApplyChange(*settings);
            break;
        case PauseAction::Quit:
            return true;
        case PauseAction::None:
            break;
    }
    return false;
}

}  // namespace tt::frontend
