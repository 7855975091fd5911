#include "platform/ui/keep_on_screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/camera/camera_view.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

bool KeepsOnScreen(const Canvas& canvas) {
    return canvas.keepOnScreen && canvas.renderMode == CanvasMode::WorldSpace &&
           canvas.isActiveAndEnabled();
}

// One canvas that keeps on screen, with what of it draws, in canvas units.
struct KeptCanvas {
    Canvas* canvas = nullptr;
    Rect2 drawn;
    bool drawsAnything = false;
};

// Gathers the canvases in play that keep on screen; the others lose any
// placement they had, so one switched off mid-play sits back on its anchor.
void CollectKeptCanvases(Scene& scene, std::vector<KeptCanvas>& out) {
    out.clear();
    for (Component* c : scene.ComponentsOfType<Canvas>()) {
        auto* canvas = static_cast<Canvas*>(c);
        if (!canvas) continue;
        if (KeepsOnScreen(*canvas)) {
            out.push_back({canvas, {}, false});
        } else {
            canvas->SetScreenPlacement({}, 1);
        }
    }
}

float ShiftOnAxis(float low, float high, float screen, float margin) {
    if (high - low > screen - 2 * margin) return (screen - (low + high)) * 0.5f;
    if (low < margin) return margin - low;
    if (high > screen - margin) return screen - margin - high;
    return 0;
}

Rect2 Moved(const Rect2& r, Vec2 by) {
    return {r.min + by, r.max + by};
}

bool Overlap(const Rect2& a, const Rect2& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool ClearOf(const Rect2& r, std::span<const Rect2> hud) {
    for (const Rect2& h : hud)
        if (Overlap(r, h)) return false;
    return true;
}

bool Inside(const Rect2& r, Vec2 screen, float margin) {
    constexpr float kSlack = 0.01f;  // pixels: a rect moved flush to the margin counts
    return r.min.x >= margin - kSlack && r.min.y >= margin - kSlack &&
           r.max.x <= screen.x - margin + kSlack && r.max.y <= screen.y - margin + kSlack;
}

}  // namespace

bool IsHudPiece(const UiNode& node) {
    return node.screenSpace && node.image && node.alpha * node.image->color.a >= 0.2f;
}

Vec2 ShiftClearOfHud(const Rect2& rect, Vec2 screenSize, float margin, std::span<const Rect2> hud) {
    margin = std::max(margin, 0.0f);
    const Vec2 inside = ShiftInsideScreen(rect, screenSize, margin);
    const Rect2 start = Moved(rect, inside);
    if (ClearOf(start, hud) || !Inside(start, screenSize, margin)) return inside;
    // The places beside each piece, a margin away from it; the nearest that
    // clears every piece and stays inside wins.
    Vec2 best;
    float bestLength = -1;
    for (const Rect2& h : hud) {
        const Vec2 moves[4] = {{0, h.max.y + margin - start.min.y},
                               {0, h.min.y - margin - start.max.y},
                               {h.max.x + margin - start.min.x, 0},
                               {h.min.x - margin - start.max.x, 0}};
        for (Vec2 move : moves) {
            const float length = std::fabs(move.x) + std::fabs(move.y);
            if (bestLength >= 0 && length >= bestLength) continue;
            const Rect2 there = Moved(start, move);
            if (!Inside(there, screenSize, margin) || !ClearOf(there, hud)) continue;
            best = move;
            bestLength = length;
        }
    }
    return inside + best;
}

const SceneObject* WorldCanvasAnchor(const UiNode& node) {
    const SceneObject* anchor = node.canvas ? &node.canvas->object() : node.object;
    for (const SceneObject* o = anchor ? anchor->parent() : nullptr; o; o = o->parent())
        if (o->GetComponent<Canvas>()) anchor = o;
    return anchor;
}

Vec2 ShiftInsideScreen(const Rect2& rect, Vec2 screenSize, float margin) {
    margin = std::max(margin, 0.0f);
    return {ShiftOnAxis(rect.min.x, rect.max.x, screenSize.x, margin),
            ShiftOnAxis(rect.min.y, rect.max.y, screenSize.y, margin)};
}

namespace {

std::vector<KeptCanvas>& KeptScratch() {
    static thread_local std::vector<KeptCanvas> kept;  // reused: asked for every frame
    return kept;
}

void PlaceKeptCanvases(std::vector<KeptCanvas>& kept, UiSystem& ui, Scene& scene,
                       const CameraView& camera, Vec2 screenSize) {
    // What was shown or moved since the frame's first layout has to count too.
    ui.UpdateLayout(scene, screenSize);
    for (const UiNode& n : ui.nodes()) {
        if (n.screenSpace || (!n.image && !n.text)) continue;
        const SceneObject* anchor = WorldCanvasAnchor(n);
        for (KeptCanvas& k : kept) {
            if (&k.canvas->object() != anchor) continue;
            if (!k.drawsAnything) {
                k.drawn = n.rect;
                k.drawsAnything = true;
            } else {
                k.drawn.min = {std::min(k.drawn.min.x, n.rect.min.x),
                               std::min(k.drawn.min.y, n.rect.min.y)};
                k.drawn.max = {std::max(k.drawn.max.x, n.rect.max.x),
                               std::max(k.drawn.max.y, n.rect.max.y)};
            }
            break;
        }
    }

    static thread_local std::vector<Rect2> hud;  // reused: asked for every frame
    hud.clear();
    for (const UiNode& n : ui.nodes())
        if (IsHudPiece(n)) hud.push_back(n.screenRect);

    const Mat4 projection = ProjectionMatrix(camera, screenSize.x / screenSize.y);
    const Mat4 viewProjection = projection * ViewMatrix(camera);
    const int width = static_cast<int>(std::lround(screenSize.x));
    const int height = static_cast<int>(std::lround(screenSize.y));
    const float shorterSide = std::min(screenSize.x, screenSize.y);
    for (KeptCanvas& k : kept) {
        Vec2 shift;
        float fit = 1;
        const SceneObject& anchor = k.canvas->object();
        const float margin = std::max(k.canvas->screenMargin, 0.0f) * shorterSide;
        Vec2 origin;
        float pixelsPerMetre = 0;
        // Behind the camera nothing is drawn, so there is nothing to bring back.
        if (k.drawsAnything &&
            ProjectToScreen(viewProjection, projection, camera.nearPlane, anchor.position(), width,
                            height, origin, pixelsPerMetre)) {
            // Canvas units to pixels, y flipped, as the renderer places them.
            const float scale = pixelsPerMetre * anchor.lossyScale().x;
            const Vec2 size = k.drawn.size() * scale;
            const Vec2 room{screenSize.x - 2 * margin, screenSize.y - 2 * margin};
            // A camera close enough to make it bigger than the screen would cut
            // its words whichever way it moved: it is drawn smaller instead.
            if (size.x > room.x && size.x > 0) fit = std::max(room.x, 1.0f) / size.x;
            if (size.y * fit > room.y && size.y > 0) fit = std::max(room.y, 1.0f) / size.y;
            const float s = scale * fit;
            const Rect2 onScreen{{origin.x + k.drawn.min.x * s, origin.y - k.drawn.max.y * s},
                                 {origin.x + k.drawn.max.x * s, origin.y - k.drawn.min.y * s}};
            shift = ShiftClearOfHud(onScreen, screenSize, margin, hud);
        }
        k.canvas->SetScreenPlacement(shift, fit);
    }
}

bool UsableScreen(Vec2 screenSize) {
    return screenSize.x >= 1 && screenSize.y >= 1;
}

}  // namespace

void KeepWorldCanvasesOnScreen(UiSystem& ui, Scene& scene, const CameraView& camera,
                               Vec2 screenSize) {
    std::vector<KeptCanvas>& kept = KeptScratch();
    CollectKeptCanvases(scene, kept);
    if (!kept.empty() && UsableScreen(screenSize))
        PlaceKeptCanvases(kept, ui, scene, camera, screenSize);
}

void KeepWorldCanvasesOnScreen(UiSystem& ui, Scene& scene, Vec2 screenSize) {
    std::vector<KeptCanvas>& kept = KeptScratch();
    CollectKeptCanvases(scene, kept);
    if (!kept.empty() && UsableScreen(screenSize))
        PlaceKeptCanvases(kept, ui, scene, FindCameraView(scene), screenSize);
}

}  // namespace tt
