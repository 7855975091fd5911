#include "render/ui_painter.h"

#include <algorithm>

namespace tt::render {
namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

void UiPainter::Begin(int width, int height, const Font* font) {
    width_ = width;
    height_ = height;
    font_ = font;
    vertices_.clear();
}

void UiPainter::Vertex(float x, float y, float u, float v, Color c, const float shape[4]) {
    UiVertex out{x,
                 y,
                 u,
                 v,
                 {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)},
                 {shape[0], shape[1], shape[2], shape[3]}};
    vertices_.push_back(out);
}

void UiPainter::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     Color c, const float shape[4]) {
    Vertex(x0, y0, u0, v0, c, shape);
    Vertex(x1, y0, u1, v0, c, shape);
    Vertex(x1, y1, u1, v1, c, shape);
    Vertex(x0, y0, u0, v0, c, shape);
    Vertex(x1, y1, u1, v1, c, shape);
    Vertex(x0, y1, u0, v1, c, shape);
}

void UiPainter::FillRect(const Rect& r, Color c, float cornerRadius) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(hw, hh));
    const float shape[4] = {hw, hh, radius, static_cast<float>(UiMode::RoundedRect)};
    // One pixel of margin so that the edge is smoothed, not cut.
    Quad(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1, -hw - 1, -hh - 1, hw + 1, hh + 1, c,
         shape);
}

void UiPainter::FillRadial(const Rect& r, float amount, float startDegrees, bool clockwise, Color c,
                           bool round) {
    amount = Clamp01(amount);
    if (amount <= 0 || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    if (font_ == nullptr) return;
    const Vec2 uv = font_->solidTexel();
    const float shape[4] = {0, 0, 0, static_cast<float>(UiMode::Texture)};
    const Vec2 centre = r.centre();
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // Point on the outline in the direction `degrees` (0 = up, growing clockwise on screen).
    auto edge = [&](float degrees) {
        float a = degrees * kDegToRad;
        float dx = std::sin(a), dy = -std::cos(a);
        if (round) return Vec2{centre.x + dx * hw, centre.y + dy * hh};
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
        return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 64)));
    const float sweep = 360.0f * amount * (clockwise ? 1.0f : -1.0f);
    Vec2 prev = edge(startDegrees);
    for (int i = 1; i <= steps; ++i) {
        float a = startDegrees + sweep * static_cast<float>(i) / static_cast<float>(steps);
        Vec2 next = edge(a);
        // Rectangle corners must stay in the fan, so the square outline is not rounded off.
        Vertex(centre.x, centre.y, uv.x, uv.y, c, shape);
        Vertex(prev.x, prev.y, uv.x, uv.y, c, shape);
        Vertex(next.x, next.y, uv.x, uv.y, c, shape);
        prev = next;
    }
}

float UiPainter::TextWidth(std::string_view utf8, float size) const {
    return font_ ? font_->Width(utf8, size) : 0.0f;
}

void UiPainter::GlyphRun(std::string_view utf8, Vec2 position, const TextStyle& style, Color color,
                         float edge) {
    const Font& f = *font_;
    const float size = style.size;
    const float line = f.lineHeight() * size;
    int lines = 1;
    for (char ch : utf8) lines += ch == '\n';
    float y =
        position.y - style.verticalAnchor * line * static_cast<float>(lines) + f.ascent() * size;
    const float shape[4] = {edge, 0, 0, static_cast<float>(UiMode::Text)};
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view text = utf8.substr(start, end - start);
        float width = f.Width(text, size);
        float x = position.x;
        if (style.align == TextAlign::Center) x -= width * 0.5f;
        if (style.align == TextAlign::Right) x -= width;
        for (size_t i = 0; i < text.size();) {
            const Glyph& g = f.Find(NextCodepoint(text, i));
            if (g.x1 > g.x0)
                Quad(x + g.x0 * size, y + g.y0 * size, x + g.x1 * size, y + g.y1 * size, g.u0, g.v0,
                     g.u1, g.v1, color, shape);
            x += g.advance * size;
        }
        y += line;
        start = end + 1;
    }
}

void UiPainter::DrawText(std::string_view utf8, Vec2 position, const TextStyle& style) {
    if (font_ == nullptr || utf8.empty() || style.size <= 0) return;
    const float edge = font_->edgeValue();
    if (style.outline > 0 && style.outlineColor.a > 0) {
        // Screen pixels to atlas texels, then to distance-field units.
        float texelsPerPixel = font_->texelsPerEm() / style.size;
        float grow = style.outline * texelsPerPixel * font_->distancePerTexel();
        GlyphRun(utf8, position, style, style.outlineColor, std::max(edge - grow, 0.04f));
    }
    GlyphRun(utf8, position, style, style.color, edge);
}

}  // namespace tt::render
