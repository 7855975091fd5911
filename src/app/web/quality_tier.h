// What the page draws at, chosen when it starts. A phone's GPU draws the full
// picture; a software rasteriser (the browser falls back to one where there is
// no GPU, or its driver is blocked) gets a lighter picture of the same game: a
// canvas of one pixel per CSS pixel, a smaller shadow map and a coarser sea
// grid. There every canvas pixel costs even where the scene is drawn smaller
// (clearing, stretching the scene over it, handing it to the page), so a
// HUD-sharp canvas of twice the density took half as long again as the whole
// frame at one pixel per CSS pixel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt::web {

enum class Tier { Full, Lite };

struct TierLook {
    Tier tier = Tier::Full;
    double maxPixelRatio = 2;       // canvas pixels per CSS pixel; the HUD is drawn at this
    double maxScenePixelRatio = 2;  // the 3D scene's pixels per CSS pixel, at most
    int shadowMapSize = 1024;
    float shadowRadius = 26;  // metres around the camera's focus that get shadows
    int waterCells = 64;
};

struct TierChoice {
    Tier tier = Tier::Full;
    std::string reason;  // why, in a few words, for the test hook and the log
};

// True for the renderer strings of software rasterisers.
bool IsSoftwareRenderer(std::string_view renderer);
// `forced` is the page address's ?tier=full|lite, when given; an unknown name
// is ignored, and `reason` says so.
TierChoice ChooseTier(std::string_view renderer, std::optional<std::string_view> forced);
TierLook LookOf(Tier tier);

// A GPU's first frames after the start has settled, as many as tell: when
// their median is slower than kTrialMaxMs, the full picture is too much for
// it and SlowFirstFrames says why; none while there are fewer, or when they
// are fast enough.
inline constexpr int kTrialFrames = 60;
inline constexpr double kTrialMaxMs = 28;
std::optional<std::string> SlowFirstFrames(const std::vector<double>& frameMs);
const char* NameOf(Tier tier);

}  // namespace tt::web
