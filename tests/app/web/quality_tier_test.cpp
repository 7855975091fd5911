/*
 * Checks how a drawing tier is picked and later questioned. ChooseTier weighs the renderer string
 * against an optional name asked for in the address, and returns the tier with a reason; LookOf
 * turns a tier into the limits it draws with. SlowFirstFrames judges measured frame times instead,
 * and answers with text only when they are slow. The tests share no state, so their order doesn't
 * matter.
 */
#include "app/web/quality_tier.h"

#include <gtest/gtest.h>

namespace tt::web {
namespace {

TEST(QualityTier, software_rasterisers_are_told_apart_from_gpus_by_the_renderer_string) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
         "driver)",
         true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Mesa softpipe", true},
        {"ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0)", true},
        {"Google SwiftShader", true},
        {"Apple GPU", false},
        {"Adreno (TM) 640", false},
        {"Mali-G78", false},
        {"ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software);
        // With nullopt nothing was asked for, so the renderer string alone decides; an empty
        // string counts as a GPU and gets Full.
        EXPECT_EQ(ChooseTier(c.renderer, std::nullopt).tier, c.software ? Tier::Lite : Tier::Full);
    }
}

TEST(QualityTier, the_address_can_ask_for_either_tier_and_an_unknown_name_is_said) {
    EXPECT_EQ(ChooseTier("Apple GPU", "lite").tier, Tier::Lite);
    EXPECT_EQ(ChooseTier("SwiftShader", "full").tier, Tier::Full);
    EXPECT_EQ(ChooseTier("SwiftShader", "FULL").tier, Tier::Full);
    // An unknown name doesn't fail: the choice falls back to the renderer, here Lite for
    // SwiftShader, and the reason quotes the name.
    const TierChoice odd = ChooseTier("SwiftShader", "ultra");
    EXPECT_EQ(odd.tier, Tier::Lite);
    EXPECT_NE(odd.reason.find("'ultra' is not full or lite"), std::string::npos) << odd.reason;
}

TEST(QualityTier, the_lite_picture_is_lighter_in_every_part) {
    const TierLook full = LookOf(Tier::Full), lite = LookOf(Tier::Lite);
    EXPECT_LT(lite.maxPixelRatio, full.maxPixelRatio);
    EXPECT_LT(lite.maxScenePixelRatio, full.maxScenePixelRatio);
    EXPECT_LT(lite.shadowMapSize, full.shadowMapSize);
    EXPECT_LT(lite.waterCells, full.waterCells);
}

TEST(QualityTier, a_gpu_whose_first_frames_run_slow_is_told_so_once_enough_have_run) {
    struct Case {
        const char* what;
        std::vector<double> frames;
        bool slow;
    };
    std::vector<double> mostlyFast(kTrialFrames, 16.7);
    // With 200 ms in every third slot the mean is about (16.7 + 16.7 + 200) / 3 = 78 ms, yet the
    // median stays 16.7, so a verdict based on the mean would fail this case.
    for (int i = 0; i < kTrialFrames / 3; ++i) mostlyFast[i * 3] = 200;  // a third hitch
    const Case cases[] = {
        {"on time", std::vector<double>(kTrialFrames, 16.7), false},
        {"at 30 frames a second", std::vector<double>(kTrialFrames, 33.3), true},
        {"too few yet", std::vector<double>(kTrialFrames - 1, 33.3), false},
        {"fast but for hitches", mostlyFast, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> why = SlowFirstFrames(c.frames);
        EXPECT_EQ(why.has_value(), c.slow);
        if (why) {
            EXPECT_NE(why->find("33 ms"), std::string::npos) << *why;
        }
    }
}

}  // namespace
}  // namespace tt::web
