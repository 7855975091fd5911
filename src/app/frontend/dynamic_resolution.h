// Dynamic resolution for a frame loop the display paces. The 3D scene's scale
// steps down while frames take longer than the budget, and only while a step
// down helps: a frame that is slow for another reason (the shadow map, the
// game step) is not blurred for nothing. It steps back up after a run of
// frames on budget, and waits longer before the next try each time a step up
// proves too much. Decisions are made on the median of a window of frames, so
// one slow frame changes nothing and the scene's target is not remade every
// frame.
#pragma once

#include <vector>

namespace tt {

class DynamicResolution {
public:
    struct Params {
        double budgetMs = 1000.0 / 60;
        float floor = 0.6f;  // the lowest scale
        float step = 0.125f;
        int window = 30;         // frames a decision looks at
        int upAfterWindows = 4;  // windows on budget before a step up is tried
    };

    DynamicResolution();
    explicit DynamicResolution(Params params);

    // One frame's time in milliseconds; true when the scale changed.
    bool AddFrame(double ms);
    float scale() const { return scale_; }

private:
    Params p_;
    float scale_ = 1;
    float lowest_ = 0;  // a step below this did not help
    std::vector<double> window_;
    double beforeStepDown_ = 0;  // the median before the last step down; 0: none
    bool probing_ = false;       // the last step was up
    int goodWindows_ = 0;
    int upAfter_ = 0;
};

}  // namespace tt
