#include "render/shadow_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace tt::render {
namespace {

// FNV-1a over raw bytes: exact matrices either match or they do not.
uint64_t Mix(uint64_t hash, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

constexpr uint64_t kForgetAfter = 300;  // frames unseen before a track is dropped

bool Overlap(const TexelRect& a, const TexelRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

TexelRect Union(const TexelRect& a, const TexelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Joins `areas` (in place) until no two touch, so no texel is handled
// twice; more than `maxAreas` left become their one bounding area. The
// joined areas gather at the front, so a frame's merge takes no new memory.
void MergeAreas(std::vector<TexelRect>& areas, size_t maxAreas) {
    size_t merged = 0;  // areas[0, merged) no longer touch one another
    for (size_t next = 0; next < areas.size(); ++next) {
        if (areas[next].empty()) continue;
        TexelRect grown = areas[next];
        for (size_t i = 0; i < merged;) {
            if (!Overlap(areas[i], grown)) {
                ++i;
                continue;
            }
            grown = Union(grown, areas[i]);
            areas[i] = areas[--merged];
            i = 0;
        }
        areas[merged++] = grown;
    }
    areas.resize(merged);
    if (areas.size() > maxAreas) {
        TexelRect all = areas[0];
        for (const TexelRect& area : areas) all = Union(all, area);
        areas.assign(1, all);
    }
}

}  // namespace

bool SharesTexels(const TexelRect& a, const TexelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TexelRect CasterTexels(const Mat4& lightViewProjection, int mapSize, Vec3 centre, float radius) {
    // The light's projection is orthographic: the sphere covers a disc of the
    // same radius wherever it stands.
    const Vec3 p = lightViewProjection.TransformPoint(centre);
    const float half = 0.5f * static_cast<float>(mapSize);
    const float* m = lightViewProjection.m;
    const float perMetre = std::max(std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]),
                                    std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]));
    const float r = radius * half * perMetre + 1.0f;
    const float u = (p.x + 1.0f) * half, v = (p.y + 1.0f) * half;
    auto texel = [&](float t) {
        return static_cast<int>(std::clamp(t, 1.0f, static_cast<float>(mapSize - 1)));
    };
    return {texel(std::floor(u - r)), texel(std::floor(v - r)), texel(std::ceil(u + r)),
            texel(std::ceil(v + r))};
}

const std::vector<TexelRect>& ShadowPatches::ToRestore(int mapSize) {
    restore_.clear();
    if (!known_ || mapSize != mapSize_) {
        restore_.push_back({0, 0, mapSize, mapSize});
    } else {
        restore_ = drawn_;
        MergeAreas(restore_, kMaxAreas);
    }
    known_ = true;
    mapSize_ = mapSize;
    drawn_.clear();
    return restore_;
}

void ShadowPatches::Drawn(const TexelRect& area) {
    if (!area.empty()) drawn_.push_back(area);
}

void ShadowCache::BeginFrame(const Mat4& lightViewProjection, int mapSize) {
    ++frame_;
    lightMoved_ =
        mapSize != mapSize_ || std::memcmp(light_.m, lightViewProjection.m, sizeof light_.m);
    light_ = lightViewProjection;
    mapSize_ = mapSize;
    hash_ = Mix(14695981039346656037ull, light_.m, sizeof light_.m);
    hash_ = Mix(hash_, &mapSize_, sizeof mapSize_);
    stillCount_ = 0;
    still_.clear();
    if (frame_ % kForgetAfter == 0) {
        for (auto it = tracks_.begin(); it != tracks_.end();)
            it = frame_ - it->second.lastSeen > kForgetAfter ? tracks_.erase(it) : std::next(it);
    }
}

bool ShadowCache::Classify(const DrawItem& caster) {
    Track& t = tracks_[caster.source];
    const float* model = caster.instance.model;
    // Unseen last frame (new, or hidden for a while) counts as just moved, so
    // a caster that blinks on and off never makes the kept map redraw.
    const bool same = t.lastSeen + 1 == frame_ && t.shadowKey == caster.shadowKey &&
                      std::memcmp(t.model, model, sizeof t.model) == 0;
    t.stillFrames = same ? t.stillFrames + 1 : 0;
    if (!same) {
        std::memcpy(t.model, model, sizeof t.model);
        t.shadowKey = caster.shadowKey;
    }
    t.lastSeen = frame_;
    if (t.stillFrames < kStillFrames) return false;
    ++stillCount_;
    t.area = CasterTexels(light_, mapSize_, caster.centre, caster.radius);
    still_.emplace_back(caster.source, &t);
    hash_ = Mix(hash_, &caster.source, sizeof caster.source);
    hash_ = Mix(hash_, &t.shadowKey, sizeof t.shadowKey);
    hash_ = Mix(hash_, t.model, sizeof t.model);
    return true;
}

ShadowCache::Plan ShadowCache::Finish() {
    if (lightMoved_ || stillCount_ == 0) {
        // While the camera travels every frame's box differs, and with
        // nothing still there is nothing to keep: a kept map would only add a copy.
        baked_ = false;
        return Plan::DrawAll;
    }
    if (baked_ && bakedHash_ == hash_) return Plan::Reuse;
    redraw_.clear();
    joined_ = left_ = 0;
    redrawAll_ = !baked_;
    for (const Kept& k : kept_) {
        auto it = tracks_.find(k.source);
        const bool stays = it != tracks_.end() && it->second.kept && StillNow(it->second);
        if (it != tracks_.end() && (!stays || redrawAll_)) it->second.kept = false;
        if (stays || redrawAll_) continue;
        ++left_;
        redraw_.push_back(k.area);
    }
    kept_.clear();
    for (auto& [source, track] : still_) {
        if (!track->kept && !redrawAll_) {
            ++joined_;
            redraw_.push_back(track->area);
        }
        track->kept = true;
        kept_.push_back({source, track->area});
    }
    if (redrawAll_) {
        redraw_.assign(1, {0, 0, mapSize_, mapSize_});
    } else {
        MergeAreas(redraw_, kMaxRedrawAreas);
    }
    baked_ = true;
    bakedHash_ = hash_;
    return Plan::Bake;
}

}  // namespace tt::render
