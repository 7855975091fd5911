/*
 * Keeps the labels of a rent board in step with its house. Each update reads the pile, the rent
 * and the timer from the house, compares them with the values last shown and rewrites only the
 * labels they affect. The remembered values are replaced after all the comparisons.
 */
#include "houses/rent_area.h"

#include <cstdint>

#include "carrying/stacker.h"
#include "core/calc_utils.h"
#include "houses/building_controller.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_elements.h"

namespace tt {

void RentArea::Reflect(FieldVisitor& v) {
    Field(v, "totalAmountText", totalAmountText);
    Field(v, "timerText", timerText);
    Field(v, "incomeTxt", incomeTxt);
    Field(v, "building", building);
}

// Negative time shows as 00:00. 605 seconds give 10 and 5, so "10:05", and 3900 give "65:00".
std::string RentArea::FormatTimer(int seconds) {
    if (seconds < 0) seconds = 0;
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    std::string out;
    if (minutes < 10) out += '0';
    out += std::to_string(minutes);
    out += rest < 10 ? ":0" : ":";
    out += std::to_string(rest);
    return out;
}

void RentArea::Update() {
    const BuildingController* house = building.get();
    // Leaves shown_ false, so all labels are written once a house is there.
    if (!house) return;
    const Stacker* pile = house->stacker.get();
    const SceneObject* bundles = pile ? pile->collector.get() : nullptr;
    // A missing pile counts as zero bundles. The 64-bit type also makes the product with the rent
    // below a 64-bit one.
    const int64_t waiting = bundles ? static_cast<int64_t>(bundles->childCount()) : 0;
    // Labels are written only when what they show changes: new strings every
    // frame would be heap traffic for nothing.
    const bool first = !shown_;
    // The remembered values start at zero, so a house whose values are zero would otherwise never
    // get its labels written.
    shown_ = true;
    if (first || waiting != shownBundles_ || house->rentPrice != shownRent_) {
        if (Text* label = totalAmountText.get())
            label->SetText(CalcUtils::FormatNumber(waiting * house->rentPrice));
    }
    if (first || house->rentPrice != shownRent_) {
        if (Text* label = incomeTxt.get())
            label->SetText("Income: +" + std::to_string(house->rentPrice));
    }
    if (first || house->timerTime != shownTimer_) {
        if (Text* label = timerText.get()) label->SetText(FormatTimer(house->timerTime));
    }
    // Stored last because two labels compare against shownRent_; an earlier update would hide the
    // change from the second.
    shownBundles_ = waiting;
    shownRent_ = house->rentPrice;
    shownTimer_ = house->timerTime;
}

}  // namespace tt
