#include "app/frontend/dynamic_resolution.h"

#include <algorithm>

namespace tt {
namespace {

constexpr double kOver = 1.2;     // a window's median past budget x this is too slow
constexpr double kOnTime = 1.1;   // and up to budget x this is on budget
constexpr double kHelped = 0.95;  // a step down that leaves more than this of the time did not help
constexpr int kMostUpAfter = 64;

}  // namespace

DynamicResolution::DynamicResolution() : DynamicResolution(Params{}) {}

DynamicResolution::DynamicResolution(Params params)
    : p_(params), lowest_(params.floor), upAfter_(params.upAfterWindows) {
    window_.reserve(static_cast<size_t>(std::max(p_.window, 1)));
}

bool DynamicResolution::AddFrame(double ms) {
    window_.push_back(ms);
    if (static_cast<int>(window_.size()) < std::max(p_.window, 1)) return false;
    const auto middle = window_.begin() + static_cast<std::ptrdiff_t>(window_.size() / 2);
    std::nth_element(window_.begin(), middle, window_.end());
    const double median = *middle;
    window_.clear();
    const float before = scale_;
    const bool over = median > p_.budgetMs * kOver;
    if (probing_) {
        probing_ = false;
        if (over) {
            scale_ = std::max(lowest_, scale_ - p_.step);
            upAfter_ = std::min(upAfter_ * 2, kMostUpAfter);
            goodWindows_ = 0;
            return scale_ != before;
        }
    }
    if (over) {
        goodWindows_ = 0;
        if (beforeStepDown_ > 0 && median > beforeStepDown_ * kHelped) {
            // Fewer pixels did not make the frame faster: back up, and stay above.
            scale_ = std::min(1.0f, scale_ + p_.step);
            lowest_ = scale_;
            beforeStepDown_ = 0;
        } else if (scale_ - p_.step >= lowest_ - 1e-4f) {
            beforeStepDown_ = median;
            scale_ -= p_.step;
        } else {
            beforeStepDown_ = 0;
        }
    } else {
        beforeStepDown_ = 0;
        if (median <= p_.budgetMs * kOnTime && scale_ < 1 && ++goodWindows_ >= upAfter_) {
            goodWindows_ = 0;
            scale_ = std::min(1.0f, scale_ + p_.step);
            probing_ = true;
        }
    }
    return scale_ != before;
}

}  // namespace tt
