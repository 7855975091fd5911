// What shows the ledger's amounts to the player: the HUD, through the UI
// controller, which fills ServiceSlot<LedgerDisplay> when it wakes.
#pragma once

namespace tt {

class LedgerDisplay {
public:
    virtual void UpdateMoneyCountTxt(int value) = 0;
    virtual void UpdateResourceCountTxt(int value, int resourceIndex) = 0;

protected:
    ~LedgerDisplay() = default;
};

}  // namespace tt
