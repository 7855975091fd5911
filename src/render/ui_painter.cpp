#include "render/ui_painter.h"

#include <algorithm>

namespace tt::render {
namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

Vec2 Normalised(Vec2 v) {
    float l = v.Length();
    return l > 1e-6f ? v * (1.0f / l) : Vec2{};
}

// Points of an arc around `c`, from `a0` to `a1` degrees (0 = right, 90 = down).
void Arc(std::vector<Vec2>& out, Vec2 c, float rx, float ry, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * kDegToRad;
        out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
}

}  // namespace

void UiPainter::Begin(int width, int height, const Font* font) {
    width_ = width;
    height_ = height;
    font_ = font;
    vertices_.clear();
    runs_.clear();
}

void UiPainter::Use(UiMode mode) {
    if (runs_.empty() || runs_.back().mode != mode) runs_.push_back({mode, vertices_.size(), 0});
}

void UiPainter::Vertex(Vec2 p, Color c, float u, float v, float edge, float sharpness) {
    vertices_.push_back(
        {p.x, p.y, u, v, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}, edge, sharpness});
    ++runs_.back().count;
}

void UiPainter::FillConvex(Vec2 centre, const std::vector<Vec2>& outline, Color c) {
    const size_t n = outline.size();
    if (n < 3) return;
    Use(UiMode::Solid);
    // The rim sits half a pixel inside and half outside the outline, fading out.
    Color clear = c;
    clear.a = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % n];
        auto inset = [&](Vec2 p) { return p + Normalised(centre - p) * 0.5f; };
        auto outset = [&](Vec2 p) { return p - Normalised(centre - p) * 0.5f; };
        Vec2 ai = inset(a), bi = inset(b), ao = outset(a), bo = outset(b);
        Vertex(centre, c);
        Vertex(ai, c);
        Vertex(bi, c);
        Vertex(ai, c);
        Vertex(ao, clear);
        Vertex(bo, clear);
        Vertex(ai, c);
        Vertex(bo, clear);
        Vertex(bi, c);
    }
}

void UiPainter::FillRect(const Rect& r, Color c, float cornerRadius) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(r.w, r.h) * 0.5f);
    outline_.clear();
    if (radius < 0.5f) {
        outline_ = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    } else {
        const int steps = std::clamp(static_cast<int>(radius / 3.0f), 2, 10);
        const float x0 = r.x + radius, x1 = r.x + r.w - radius;
        const float y0 = r.y + radius, y1 = r.y + r.h - radius;
        Arc(outline_, {x1, y0}, radius, radius, -90, 0, steps);
        Arc(outline_, {x1, y1}, radius, radius, 0, 90, steps);
        Arc(outline_, {x0, y1}, radius, radius, 90, 180, steps);
        Arc(outline_, {x0, y0}, radius, radius, 180, 270, steps);
    }
    FillConvex(r.centre(), outline_, c);
}

void UiPainter::FillEllipse(const Rect& r, Color c) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    outline_.clear();
    const int steps = std::clamp(static_cast<int>(std::max(r.w, r.h) / 4.0f), 12, 64);
    Arc(outline_, r.centre(), r.w * 0.5f, r.h * 0.5f, 0, 360.0f * (1.0f - 1.0f / steps), steps - 1);
    FillConvex(r.centre(), outline_, c);
}

void UiPainter::FillRadial(const Rect& r, float amount, float startDegrees, bool clockwise, Color c,
                           bool round) {
    amount = Clamp01(amount);
    if (amount <= 0 || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    if (amount >= 1 && round) return FillEllipse(r, c);
    if (amount >= 1) return FillRect(r, c);
    Use(UiMode::Solid);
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
    // Steps fine enough that a rectangle's corners are not cut off noticeably.
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 96)));
    const float sweep = 360.0f * amount * (clockwise ? 1.0f : -1.0f);
    Vec2 prev = edge(startDegrees);
    for (int i = 1; i <= steps; ++i) {
        Vec2 next = edge(startDegrees + sweep * static_cast<float>(i) / static_cast<float>(steps));
        Vertex(centre, c);
        Vertex(prev, c);
        Vertex(next, c);
        prev = next;
    }
}

float UiPainter::TextWidth(std::string_view utf8, float size) const {
    return font_ ? font_->Width(utf8, size) : 0.0f;
}

void UiPainter::GlyphRun(std::string_view utf8, Vec2 position, const TextStyle& style, Color color,
                         float edge, float reach) {
    const Font& f = *font_;
    const float size = style.size;
    // The atlas keeps a margin of distance field around each glyph for the
    // widest outline; where this text reaches less far, that margin's pixels
    // would all be fully transparent, and a software rasteriser still pays a
    // texture tap and a blend for each. The quads keep two and a half pixels
    // beyond the reach, past the last pixel the ramp can touch.
    const float inset = std::max(0.0f, f.paddingTexels() / f.texelsPerEm() - (reach + 2.5f) / size);
    const float line = f.lineHeight() * size;
    // Distance-field units per screen pixel, inverted: the ramp's steepness.
    const float sharpness = size / (f.distancePerTexel() * f.texelsPerEm());
    int lines = 1;
    for (char ch : utf8) lines += ch == '\n';
    float y =
        position.y - style.verticalAnchor * line * static_cast<float>(lines) + f.ascent() * size;
    Use(UiMode::Text);
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view text = utf8.substr(start, end - start);
        float x = position.x;
        if (style.align != TextAlign::Left) {
            float width = f.Width(text, size);
            x -= style.align == TextAlign::Center ? width * 0.5f : width;
        }
        for (size_t i = 0; i < text.size();) {
            const Glyph& g = f.Find(NextCodepoint(text, i));
            if (g.x1 - g.x0 > 2 * inset && g.y1 - g.y0 > 2 * inset) {
                // The same share of the atlas box comes off as of the quad.
                const float du = (g.u1 - g.u0) * inset / (g.x1 - g.x0);
                const float dv = (g.v1 - g.v0) * inset / (g.y1 - g.y0);
                const float u0 = g.u0 + du, u1 = g.u1 - du, v0 = g.v0 + dv, v1 = g.v1 - dv;
                const float x0 = x + (g.x0 + inset) * size, y0 = y + (g.y0 + inset) * size;
                const float x1 = x + (g.x1 - inset) * size, y1 = y + (g.y1 - inset) * size;
                Vertex({x0, y0}, color, u0, v0, edge, sharpness);
                Vertex({x1, y0}, color, u1, v0, edge, sharpness);
                Vertex({x1, y1}, color, u1, v1, edge, sharpness);
                Vertex({x0, y0}, color, u0, v0, edge, sharpness);
                Vertex({x1, y1}, color, u1, v1, edge, sharpness);
                Vertex({x0, y1}, color, u0, v1, edge, sharpness);
            }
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
        GlyphRun(utf8, position, style, style.outlineColor, std::max(edge - grow, 0.04f),
                 style.outline);
    }
    GlyphRun(utf8, position, style, style.color, edge, 0);
}

}  // namespace tt::render
