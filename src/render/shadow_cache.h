// Keeps the shadow casters that hold still in a shadow map drawn once, so a
// frame redraws only what moves. Most of a town stands still while a few
// people and cars walk about, and a software rasteriser pays for every caster
// it draws. No OpenGL here: this decides, the renderer draws.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "render/scene_gather.h"

namespace tt::render {

// Texels [x0, x1) x [y0, y1) of a shadow map.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const TexelRect&) const = default;
};

// The texels a caster's bounding sphere can cover in a map of `mapSize`
// texels a side, with a texel to spare, inside the map's outermost texels
// (which casters never reach).
TexelRect CasterTexels(const Mat4& lightViewProjection, int mapSize, Vec3 centre, float radius);

// True when the two areas share a texel.
bool SharesTexels(const TexelRect& a, const TexelRect& b);

class ShadowCache {
public:
    // A caster joins the kept map after this many frames without a change
    // (a box being carried or a door swinging stays out of it).
    static constexpr int kStillFrames = 30;

    enum class Plan {
        DrawAll,  // the light's box moved, or nothing is still: every caster into the frame's map
        Bake,     // redraw the kept map's Redraw() areas, then the moving casters over a copy
        Reuse,    // the kept map is current: only the moving casters over a copy
    };

    // Starts a frame whose shadow map covers `lightViewProjection` at `mapSize` texels.
    void BeginFrame(const Mat4& lightViewProjection, int mapSize);
    // Records a caster of this frame; true when it has held still long enough
    // to be in the kept map. Call for every caster, in the same order each frame.
    bool Classify(const DrawItem& caster);
    // What the renderer should draw this frame; a Bake is taken as done.
    Plan Finish();
    // The kept map was lost (remade or freed): the next still frame bakes it again.
    void Invalidate() { baked_ = false; }

    // After a Bake: true when the kept map is drawn whole, else the areas
    // of it to clear and draw again (with the still casters that share
    // texels with them). A caster that joins, leaves or moves changes only
    // its own texels, and the rest of the map is worth keeping: a software
    // rasteriser pays for every texel of a whole redraw.
    bool RedrawAll() const { return redrawAll_; }
    const std::vector<TexelRect>& Redraw() const { return redraw_; }
    // Why the last Bake happened: casters that joined the kept map and
    // casters that left it (moved, changed mesh or went out of sight).
    int Joined() const { return joined_; }
    int Left() const { return left_; }

    // At most this many separate areas are redrawn; more become one.
    static constexpr size_t kMaxRedrawAreas = 8;

private:
    struct Track {
        float model[16];
        int shadowKey = 0;
        uint64_t lastSeen = 0;
        int stillFrames = 0;
        bool kept = false;  // drawn into the kept map as it is now
        TexelRect area;     // its texels while still
    };
    struct Kept {
        const void* source;
        TexelRect area;
    };
    bool StillNow(const Track& t) const {
        return t.lastSeen == frame_ && t.stillFrames >= kStillFrames;
    }
    std::unordered_map<const void*, Track> tracks_;
    std::vector<Kept> kept_;                             // what the kept map shows
    std::vector<std::pair<const void*, Track*>> still_;  // this frame's still casters
    std::vector<TexelRect> redraw_;
    bool redrawAll_ = false;
    int joined_ = 0, left_ = 0;
    uint64_t frame_ = 0;
    uint64_t hash_ = 0;       // of the light's box and the still casters this frame
    uint64_t bakedHash_ = 0;  // the same when the kept map was drawn
    bool baked_ = false;
    bool lightMoved_ = true;
    int stillCount_ = 0;
    Mat4 light_;
    int mapSize_ = 0;
};

// Where the frame's shadow map differs from the kept one. The frame's map is
// a copy of the kept map with the moving casters drawn over it, and the next
// frame needs only those casters' texels copied back, not the whole map: a
// software rasteriser copies all of it byte by byte.
class ShadowPatches {
public:
    // At most this many separate areas are copied; more become one.
    static constexpr size_t kMaxAreas = 16;

    // The frame's map no longer holds the kept map with casters over it
    // (it was drawn from scratch or remade, or the kept map was redrawn).
    void Forget() { known_ = false; }
    // What to copy from the kept map into the frame's map before this
    // frame's moving casters are drawn: the whole map when its content is not
    // known, else the areas of the casters drawn over it last time, merged
    // where they overlap. Starts recording this frame's casters.
    const std::vector<TexelRect>& ToRestore(int mapSize);
    // A caster drawn over the frame's map after the copy.
    void Drawn(const TexelRect& area);
    // The kept map was redrawn in this area: the frame's map needs it copied too.
    void KeptChanged(const TexelRect& area) { Drawn(area); }

private:
    bool known_ = false;
    int mapSize_ = 0;
    std::vector<TexelRect> drawn_, restore_;
};

}  // namespace tt::render
