// The default level's tutorial: every step from 0 to 19 has exactly one point,
// and a point whose place was hidden when its step began takes the step up
// once it is shown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../houses/plot_level_fixture.h"
#include "guidance/tutorial_point.h"

namespace tt {
namespace {

class TutorialPointsTest : public PlotLevelTest {};

TEST_F(TutorialPointsTest, every_step_from_0_to_19_has_exactly_one_point_with_a_view) {
    std::vector<TutorialPoint*> points;
    for (const auto& root : scene().roots()) root->GetComponentsInChildren(points, true);
    std::map<int, std::vector<std::string>> byStep;
    for (const TutorialPoint* p : points) {
        byStep[p->tutorialPointIndex].push_back(p->object().path());
        EXPECT_NE(p->tutorialView.get(), nullptr) << p->object().path() << " has no view";
    }
    for (int step = 0; step <= 19; ++step) {
        const auto it = byStep.find(step);
        const size_t count = it == byStep.end() ? 0 : it->second.size();
        std::string where;
        if (it != byStep.end())
            for (const std::string& path : it->second) where += " " + path;
        EXPECT_EQ(count, 1u) << "step " << step << ":" << where;
    }
    EXPECT_EQ(byStep.size(), 20u) << "a point for a step past 19";
}

TEST_F(TutorialPointsTest, a_point_shown_after_its_step_began_takes_the_step_up) {
    store().SetInt("activeTutorialIndex", 19);
    Restart();
    tutorial().FindActiveTutorialPoint(true);  // the character choice's search
    ASSERT_EQ(tutorial().activeTutorialPoint.get(), nullptr)
        << "the island's site and its point are hidden until a second storey is finished";
    SceneObject* point = Find("Tutorial/TutorialPoint_BuildBridge");
    ASSERT_NE(point, nullptr);
    point->SetActive(true);
    ASSERT_NE(tutorial().activeTutorialPoint.get(), nullptr);
    EXPECT_EQ(tutorial().activeTutorialPoint->tutorialPointIndex, 19);
    EXPECT_TRUE(Shown("Tutorial/TutorialPoint_BuildBridge/View"));
}

}  // namespace
}  // namespace tt
