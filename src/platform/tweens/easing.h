// Easing curves: the standard set, named as level data names them ("OutBack").
// Every curve maps 0 to 0 and 1 to 1; Back and Elastic overshoot in between.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/reflection.h"

namespace tt {

// Int-sized so that components can list an easing field with EaseField below.
enum class Ease : int {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float Evaluate(Ease ease, float t);  // t is clamped to 0..1
const char* EaseName(Ease ease);     // "OutBack"; "Linear" for out-of-range values
std::optional<Ease> EaseFromName(std::string_view name);  // exact, case-sensitive names
const std::vector<std::string>& EaseNames();              // in enum order, for enumeration fields

// Lists an easing field for level data: Reflect(v) { EaseField(v, "fallEase", fallEase); }
inline void EaseField(FieldVisitor& v, const char* name, Ease& ease) {
    EnumField(v, name, ease, EaseNames());
}

}  // namespace tt
