// Collects the 2D shapes and text of one frame (HUD, panels, world labels,
// the front end's own menus) as one vertex list, drawn in a single pass.
// Coordinates are framebuffer pixels, origin top left, y down.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math.h"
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

// What the shader does with a vertex: sample the atlas, read the distance
// field, or cut a rounded rectangle.
enum class UiMode : int { Texture = 0, Text = 1, RoundedRect = 2 };

struct UiVertex {
    float x, y;
    float u, v;  // atlas coordinates, or the position relative to the rectangle's centre
    uint8_t rgba[4];
    float shape[4];  // rounded rect: half width, half height, radius; text: edge; [3]: mode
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
    // The part of `r` swept from `startDegrees` (0 = up) by `amount` of a turn;
    // `round` sweeps the inscribed ellipse instead of the rectangle.
    void FillRadial(const Rect& r, float amount, float startDegrees, bool clockwise, Color c,
                    bool round);
    void DrawText(std::string_view utf8, Vec2 position, const TextStyle& style);
    float TextWidth(std::string_view utf8, float size) const;

    const std::vector<UiVertex>& vertices() const { return vertices_; }

private:
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              Color c, const float shape[4]);
    void Vertex(float x, float y, float u, float v, Color c, const float shape[4]);
    void GlyphRun(std::string_view utf8, Vec2 position, const TextStyle& style, Color color,
                  float edge);

    int width_ = 0, height_ = 0;
    const Font* font_ = nullptr;
    std::vector<UiVertex> vertices_;
};

}  // namespace tt::render
