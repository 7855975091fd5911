#include "render/shadow_cache.h"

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

}  // namespace

void ShadowCache::BeginFrame(const Mat4& lightViewProjection, int mapSize) {
    ++frame_;
    lightMoved_ = mapSize != mapSize_ || std::memcmp(light_, lightViewProjection.m, sizeof light_);
    std::memcpy(light_, lightViewProjection.m, sizeof light_);
    mapSize_ = mapSize;
    hash_ = Mix(14695981039346656037ull, light_, sizeof light_);
    hash_ = Mix(hash_, &mapSize_, sizeof mapSize_);
    stillCount_ = 0;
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
    baked_ = true;
    bakedHash_ = hash_;
    return Plan::Bake;
}

}  // namespace tt::render
