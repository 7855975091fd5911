// The board beside a rented house: the rent waiting on the house's pile, the
// income per month and the time left to the next rent ("mm:ss").
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class BuildingController;
class Text;

class RentArea : public ComponentOf<RentArea> {
public:
    TT_COMPONENT(RentArea);

    Handle<Text> totalAmountText;  // bundles on the pile times the rent
    Handle<Text> timerText;        // time left in the period
    Handle<Text> incomeTxt;        // "Income: +" rent
    Handle<BuildingController> building;

    void Update() override;
    void Reflect(FieldVisitor& v) override;

    // "01:15" for 75 seconds; minutes grow past two digits rather than wrap.
    static std::string FormatTimer(int seconds);

private:
    bool shown_ = false;  // the labels have been written once
    int64_t shownBundles_ = 0;
    int shownRent_ = 0;
    int shownTimer_ = 0;
};

}  // namespace tt
