// Collects the 2D shapes and text of one frame (HUD, panels, world labels,
// the front end's own menus) as vertex runs, drawn in painter order.
// Coordinates are framebuffer pixels, origin top left, y down.
//
// Shapes are geometry with a one-pixel feathered rim for smooth edges, and
// text samples a distance-field atlas with a linear ramp: a software
// rasteriser pays for every instruction of every pixel, so the fragment work
// stays at one colour or one texture tap.
#pragma once

#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "render/font.h"

namespace tt::render {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float size = 24;  // pixel height of one em
    Color color = Color::White();
    TextAlign align = TextAlign::Left;
    float verticalAnchor = 0;  // 0: `position` is the top of the text, 0.5 middle, 1 bottom
    Color outlineColor{0, 0, 0, 0.6f};
    float outline = 0;  // outline width in pixels; 0 for none
};

enum class UiMode { Solid, Text };

struct UiVertex {
    float x, y;
    float u, v;  // atlas coordinates (text)
    uint8_t rgba[4];
    float edge;       // text: distance value on the outline
    float sharpness;  // text: how fast coverage rises per unit of distance
};

// Consecutive vertices drawn with one mode.
struct UiRun {
    UiMode mode;
    size_t first, count;
};

class UiPainter {
public:
    void Begin(int width, int height, const Font* font);
    int width() const { return width_; }
    int height() const { return height_; }
    const Font* font() const { return font_; }

    void FillRect(const Rect& r, Color c, float cornerRadius = 0);
    void FillCircle(Vec2 centre, float radius, Color c) {
        FillRect({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, c, radius);
    }
    void FillEllipse(const Rect& r, Color c);
    // The part of `r` swept from `startDegrees` (0 = up, clockwise on screen)
    // by `amount` of a turn; `round` sweeps the inscribed ellipse instead.
    void FillRadial(const Rect& r, float amount, float startDegrees, bool clockwise, Color c,
                    bool round);
    void DrawText(std::string_view utf8, Vec2 position, const TextStyle& style);
    float TextWidth(std::string_view utf8, float size) const;

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiRun>& runs() const { return runs_; }

private:
    void Use(UiMode mode);
    void Vertex(Vec2 p, Color c, float u = 0, float v = 0, float edge = 0, float sharpness = 0);
    // A convex outline (screen order, either winding) filled from `centre`, with a feathered rim.
    void FillConvex(Vec2 centre, const std::vector<Vec2>& outline, Color c);
    // `reach`: screen pixels the drawn coverage may spread beyond a glyph's outline.
    void GlyphRun(std::string_view utf8, Vec2 position, const TextStyle& style, Color color,
                  float edge, float reach);

    int width_ = 0, height_ = 0;
    const Font* font_ = nullptr;
    std::vector<UiVertex> vertices_;
    std::vector<UiRun> runs_;
    std::vector<Vec2> outline_;  // scratch
};

}  // namespace tt::render
