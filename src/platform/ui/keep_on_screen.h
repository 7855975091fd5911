// Keeps world-space canvases that ask for it (Canvas::keepOnScreen) readable:
// once the camera has moved for the frame, each one's laid-out rectangle is
// projected with the main camera and, where it would stick out of the view, the
// canvas is shifted back inside on the screen, clear of the HUD where it can
// be (a world label under the HUD fades nearly away), and drawn smaller only when
// it is bigger than the screen. Its anchor in the world stays where it is, so
// it still follows its object and keeps its own animations.
#pragma once

#include <span>

#include "platform/base/math.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class Scene;
class SceneObject;
class UiSystem;
struct CameraView;
struct UiNode;

// The object whose position places a world-space node on the screen: the
// outermost canvas above it. Null for a node with neither canvas nor object.
const SceneObject* WorldCanvasAnchor(const UiNode& node);

// How far to move `rect` (screen pixels) so that it lies inside a screen of
// `screenSize` at least `margin` from every edge. On an axis where it is too
// big for that it is centred instead, so both of its ends are cut alike.
Vec2 ShiftInsideScreen(const Rect2& rect, Vec2 screenSize, float margin);

// Whether a laid-out node is a piece of the HUD that world labels should not
// sit under: a screen-space picture that shows. Pieces of the HUD: the money
// counter, a button, an open panel.
bool IsHudPiece(const UiNode& node);

// ShiftInsideScreen, and then, when the rectangle would lie under pieces of the
// HUD (screen pixels), the shortest further move that clears them all while it
// stays inside, `margin` away from them. Where no such move exists (an open
// panel covers the screen), inside the screen is all it asks.
Vec2 ShiftClearOfHud(const Rect2& rect, Vec2 screenSize, float margin, std::span<const Rect2> hud);

// Frame step, after the camera rig and before drawing: brings the layout up to
// date and sets the screen placement of every world-space canvas that keeps on
// screen (ShiftClearOfHud; one too big for the screen is drawn smaller to fit),
// seen from `camera` on a screen of `screenSize` pixels.
void KeepWorldCanvasesOnScreen(UiSystem& ui, Scene& scene, const CameraView& camera,
                               Vec2 screenSize);
// The same with the scene's main camera; does nothing (and finds no camera)
// while no such canvas is in play.
void KeepWorldCanvasesOnScreen(UiSystem& ui, Scene& scene, Vec2 screenSize);

}  // namespace tt
