/*
 * Decides how rich a picture the page draws, first from the renderer's name or a tier asked for,
 * later from measured frame times. Nothing here keeps state: the caller holds the tier and
 * collects the frame times.
 */
#include "app/web/quality_tier.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tt::web {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
    const std::string r = Lower(renderer);
    for (const char* word :
         {"swiftshader", "llvmpipe", "softpipe", "software", "microsoft basic render"})
        if (r.find(word) != std::string::npos) return true;
    return false;
}

TierChoice ChooseTier(std::string_view renderer, std::optional<std::string_view> forced) {
    std::string note;
    if (forced) {
        const std::string name = Lower(*forced);
        if (name == "full") return {Tier::Full, "asked for in the address"};
        if (name == "lite") return {Tier::Lite, "asked for in the address"};
        note = "; the address's tier '" + std::string(*forced) + "' is not full or lite";
    }
    if (IsSoftwareRenderer(renderer)) return {Tier::Lite, "software rasteriser" + note};
    // An unnamed renderer gets the full picture too.
    return {Tier::Full, (renderer.empty() ? "renderer not told" : "GPU") + note};
}

TierLook LookOf(Tier tier) {
    // The defaults are the full tier's; lite overrides only what differs, so the shadow radius
    // stays the same.
    TierLook look;
    look.tier = tier;
    if (tier == Tier::Lite) {
        look.maxPixelRatio = 1;
        look.maxScenePixelRatio = 1;
        look.shadowMapSize = 512;
        look.waterCells = 32;
    }
    return look;
}

std::optional<std::string> SlowFirstFrames(const std::vector<double>& frameMs) {
    // Exactly this many, so a growing list is judged once.
    if (static_cast<int>(frameMs.size()) != kTrialFrames) return std::nullopt;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    // Of 60 values this is the 31st, so 30 slow frames are enough and 29 are not.
    const double median = sorted[sorted.size() / 2];
    if (!(median > kTrialMaxMs)) return std::nullopt;
    char why[96];
    std::snprintf(why, sizeof why, "the full picture took %.0f ms a frame", median);
    return std::string(why);
}

const char* NameOf(Tier tier) {
    return tier == Tier::Lite ? "lite" : "full";
}

}  // namespace tt::web
