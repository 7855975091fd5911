// What the desktop window and the browser page do alike each frame: draw the
// game with the pause menu over it, and carry out what the menu was asked.
#pragma once

#include <functional>

#include "app/frontend/pause_menu.h"

namespace tt {
class Engine;
}
namespace tt::render {
class Renderer;
class UiPainter;
}  // namespace tt::render

namespace tt::frontend {

// The scene from the main camera, the HUD laid out again for this size (so
// what the frame changed since input shows now), the pause menu, then what
// the front end adds on top (`extra`), and the 2D pass. `flushScene` hands
// the scene to the driver before the HUD is laid out and painted: a software
// rasteriser then draws the scene on its threads meanwhile, where it would
// otherwise start only at the swap (1-3 ms of a 1280x720 frame).
void DrawGameFrame(Engine& engine, render::Renderer& renderer, render::UiPainter& painter,
                   const PauseMenu& pause, int width, int height,
                   const std::function<void(render::UiPainter&)>& extra = {},
                   bool flushScene = false);

// True when the saved vibration switch is on; the store key is the HUD's.
bool VibrationOn(Engine& engine);
// Flips it through the HUD when the level has one, in the store otherwise.
void ToggleVibration(Engine& engine);

// Carries out `action` on the menu and the game; true when the player chose
// Quit, which each front end answers in its own way.
bool ApplyPauseAction(Engine& engine, PauseMenu& pause, PauseAction action);

}  // namespace tt::frontend
