/*
 * Turns the laid-out UI nodes into painter calls. World-space labels are projected at their anchor
 * objects, gathered into groups and drawn far to near; screen-space nodes follow in list order, so
 * they cover the labels. Both passes express position and size as a Placement and hand each node
 * to DrawNode, which paints picture, text and joystick in that order. The painter must already
 * have been begun for this frame, because its height gives the screen-space origin.
 */
#include "render/ui_drawer.h"

#include <algorithm>
#include <unordered_map>

#include "platform/scene/scene_object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/keep_on_screen.h"
#include "platform/ui/ui.h"
#include "render/renderer.h"
#include "render/ui_painter.h"

namespace tt::render {
namespace {

// Canvas units to screen pixels for one node.
struct Placement {
    Vec2 origin;      // screen position of canvas point (0, 0)
    float scale = 1;  // pixels per canvas unit
    bool visible = true;
    float depth = 0;  // distance along the view, for world-space ordering

    // Canvas y grows upward and screen y downward, so the top edge comes from max.y. With origin
    // (0, 1080) and scale 2, a rect from (10, 20) to (110, 70) becomes x 20, y 940, 200 wide and
    // 100 high.
    Rect ToScreen(const Rect2& r) const {
        return {origin.x + r.min.x * scale, origin.y - r.max.y * scale, (r.max.x - r.min.x) * scale,
                (r.max.y - r.min.y) * scale};
    }
    Vec2 PointToScreen(Vec2 p) const { return {origin.x + p.x * scale, origin.y - p.y * scale}; }
};

Color Multiply(Color a, Color b, float alpha) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a * alpha};
}

void DrawImage(const Image& image, const Rect& r, float alpha, UiPainter& painter) {
    const Color c = Multiply(image.color, image.tint, alpha);
    const bool round = image.picture == "circle";
    const float corner = round                        ? std::min(r.w, r.h) * 0.5f
                         : image.picture == "rounded" ? std::min(r.w, r.h) * 0.2f
                                                      : 0.0f;
    if (image.type != ImageType::Filled) {
        // A rectangle with corners of half its shorter side is a circle only when square;
        // otherwise it would come out as a capsule, so unequal sides take the ellipse path.
        if (round && std::fabs(r.w - r.h) > 0.5f) {
            painter.FillEllipse(r, c);
        } else {
            painter.FillRect(r, c, corner);
        }
        return;
    }
    const float amount = image.clampedFill();
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            Rect part = r;
            part.w = r.w * amount;
            // Origin 1 fills from the right: a bar at x 100, 200 wide and a quarter full, is 50
            // wide and starts at 250.
            if (image.fillOrigin == 1) part.x = r.x + r.w - part.w;
            painter.FillRect(part, c, std::min(corner, part.w * 0.5f));
            break;
        }
        case FillMethod::Vertical: {
            Rect part = r;
            part.h = r.h * amount;
            if (image.fillOrigin == 0) part.y = r.y + r.h - part.h;  // from the bottom
            painter.FillRect(part, c, std::min(corner, part.h * 0.5f));
            break;
        }
        case FillMethod::Radial360: {
            // Origins: 0 bottom, 1 right, 2 top, 3 left; angles from the top, clockwise.
            const float starts[4] = {180, 90, 0, 270};
            // The clamp keeps an out-of-range origin from indexing past the four entries.
            float start = starts[std::clamp(image.fillOrigin, 0, 3)];
            painter.FillRadial(r, amount, start, image.fillClockwise, c, round);
            break;
        }
    }
}

void DrawTextNode(const Text& text, const Rect& r, float scale, float alpha, UiPainter& painter) {
    if (text.text.empty()) return;
    TextStyle style;
    style.size = text.fontSize * scale;
    style.color = Multiply(text.color, Color::White(), alpha);
    const int a = static_cast<int>(text.alignment);
    // Alignment counts along rows of three: value 5 gives column 2 and row 1, so right-aligned and
    // vertically centred.
    const int column = a % 3, row = a / 3;  // 0 left/top, 1 centre, 2 right/bottom
    style.align = column == 0   ? TextAlign::Left
                  : column == 1 ? TextAlign::Center
                                : TextAlign::Right;
    // Rows 0, 1 and 2 become anchors 0, 0.5 and 1. The drawing point below uses the same row, so
    // the two must change together or the text leaves its box.
    style.verticalAnchor = static_cast<float>(row) * 0.5f;
    // Light text gets a faint dark rim so it reads over sky, sea and sand alike.
    const float light = 0.3f * text.color.r + 0.59f * text.color.g + 0.11f * text.color.b;
    // White scores 1 and yellow 0.89, so both get the rim; pure green scores 0.59 and does not.
    if (light > 0.6f) {
        style.outline = std::max(1.0f, style.size * 0.07f);
        // Taking the alpha from the already faded text colour makes the rim fade along with the
        // letters.
        style.outlineColor = {0, 0, 0, 0.35f * style.color.a};
    }
    Vec2 at{column == 0   ? r.x
            : column == 1 ? r.x + r.w * 0.5f
                          : r.x + r.w,
            row == 0   ? r.y
            : row == 1 ? r.y + r.h * 0.5f
                       : r.y + r.h};
    painter.DrawText(text.text, at, style);
}

// A floating joystick without pictures of its own gets a drawn base and knob.
void DrawDefaultJoystick(const Joystick& j, const Placement& p, float alpha, UiPainter& painter) {
    // Nothing is drawn between drags.
    if (!j.dragging() || j.background) return;
    const float radius = j.handleRange * p.scale;
    Vec2 base = p.PointToScreen(j.basePosition());
    Vec2 knob = p.PointToScreen(j.basePosition() + j.handleOffset());
    painter.FillCircle(base, radius, {1, 1, 1, 0.25f * alpha});
    painter.FillCircle(base, radius * 0.9f, {0.1f, 0.12f, 0.16f, 0.15f * alpha});
    painter.FillCircle(knob, radius * 0.45f, {1, 1, 1, 0.85f * alpha});
}

void DrawNode(const UiNode& n, const Placement& p, float textScale, UiPainter& painter,
              float fade = 1) {
    const float alpha = n.alpha * fade;
    if (!p.visible || alpha <= 0.001f) return;
    const Rect r = p.ToScreen(n.rect);
    if (n.image) DrawImage(*n.image, r, alpha, painter);
    // textScale enlarges only the letters; the node's rect stays as laid out, so text grows from
    // its anchor point.
    if (n.text) DrawTextNode(*n.text, r, p.scale * textScale, alpha, painter);
    if (n.joystick) DrawDefaultJoystick(*n.joystick, p, alpha, painter);
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A world label that would sit under a piece of the HUD (the money counter,
// a button, an open panel) fades nearly away, so the HUD always reads. One
// that keeps on screen has been moved clear of the HUD first, where it could be.
constexpr float kUnderHudFade = 0.12f;

}  // namespace

void DrawUiElements(const UiSystem& ui, const Renderer& renderer, UiPainter& painter) {
    const auto& nodes = ui.nodes();
    // World-space labels first, far to near, so the HUD stays on top.
    struct WorldGroup {
        // A run of neighbouring nodes, by index into the node list, that share one placement and
        // are sorted and faded as a unit.
        size_t first, count;
        Placement placement;
    };
    std::vector<WorldGroup> groups;
    // Caches the projection per anchor, so it is worked out once however many nodes hang from the
    // same canvas.
    std::unordered_map<const SceneObject*, Placement> placements;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        if (n.screenSpace) continue;
        const SceneObject* anchor = WorldCanvasAnchor(n);
        if (!anchor) continue;
        auto it = placements.find(anchor);
        if (it == placements.end()) {
            Placement p;
            float pixelsPerMetre = 0;
            p.visible = renderer.WorldToScreen(anchor->position(), p.origin, pixelsPerMetre);
            // At 50 pixels per metre, a canvas scaled to 0.01 gets 0.5 pixels per canvas unit.
            p.scale = pixelsPerMetre * anchor->lossyScale().x;
            if (const Canvas* c = anchor->GetComponent<Canvas>()) {
                // The shift is added after projection, so it is in screen pixels and does not
                // depend on distance.
                p.origin = p.origin + c->screenShift();
                p.scale *= c->screenScale();
            }
            // Fewer pixels per metre means farther away: 50 gives 0.02 and 100 gives 0.01, so the
            // first is drawn earlier. The floor avoids dividing by zero.
            p.depth = p.visible ? 1.0f / std::max(pixelsPerMetre, 1e-6f) : 0.0f;
            it = placements.emplace(anchor, p).first;
        }
        // A group grows only when this node directly follows its last one; a skipped node in
        // between starts a new group, which keeps first and count a gapless range.
        if (!groups.empty() && groups.back().first + groups.back().count == i &&
            groups.back().placement.origin == it->second.origin &&
            groups.back().placement.scale == it->second.scale) {
            ++groups.back().count;
        } else {
            groups.push_back({i, 1, it->second});
        }
    }
    // Stability matters: groups at equal depth keep list order, so a canvas split into several
    // groups still paints in its laid-out order.
    std::stable_sort(groups.begin(), groups.end(), [](const WorldGroup& a, const WorldGroup& b) {
        return a.placement.depth > b.placement.depth;
    });
    static thread_local std::vector<Rect> hud;  // reused: asked for every frame
    hud.clear();
    for (const UiNode& n : nodes) {
        if (!IsHudPiece(n)) continue;
        // Must match the placement used in the screen-space pass below, or labels would fade
        // against rectangles other than the ones drawn.
        Placement p;
        p.scale = n.scale;
        p.origin = {0, static_cast<float>(painter.height())};
        hud.push_back(p.ToScreen(n.rect));
    }
    for (const WorldGroup& g : groups) {
        float fade = 1;
        // One covered node is enough to fade the whole group, so a label's picture and text dim
        // together; the search stops at the first hit.
        for (size_t k = 0; k < g.count && fade == 1; ++k) {
            const Rect r = g.placement.ToScreen(nodes[g.first + k].rect);
            for (const Rect& h : hud)
                if (Overlap(r, h)) {
                    fade = kUnderHudFade;
                    break;
                }
        }
        for (size_t k = 0; k < g.count; ++k)
            DrawNode(nodes[g.first + k], g.placement, ui.textScale, painter, fade);
    }

    for (const UiNode& n : nodes) {
        if (!n.screenSpace) continue;
        Placement p;
        p.scale = n.scale;
        // Canvas point (0, 0) sits at the bottom left of the screen, hence the full height as y.
        p.origin = {0, static_cast<float>(painter.height())};
        DrawNode(n, p, ui.textScale, painter);
    }
}

}  // namespace tt::render
