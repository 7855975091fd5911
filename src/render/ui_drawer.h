// Draws the laid-out UI elements into the 2D pass: images (with their fills),
// text labels, joystick visuals; screen-space canvases where the layout put
// them, world-space canvases at their objects, turned to face the camera.
#pragma once

namespace tt {
class UiSystem;
}

namespace tt::render {

class Renderer;
class UiPainter;

// Picture names the renderer knows without image files: "circle" (the
// inscribed ellipse) and "rounded" (corners of a fifth of the shorter side);
// anything else is drawn as a plain rectangle in the image's colour.
void DrawUiElements(const UiSystem& ui, const Renderer& renderer, UiPainter& painter);

}  // namespace tt::render
