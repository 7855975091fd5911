// What the game controller's money stream pays into: a construction site.
// The site is a component that also derives from this interface.
#pragma once

#include "platform/base/math.h"

namespace tt {

class MoneyReceiver {
public:
    // Takes at most `value` money from the ledger (limited to what the site
    // still needs and the player has) and flies bundles from `moneySpawnPoint`.
    virtual void AddMoneyToConstruction(int value, Vec3 moneySpawnPoint) = 0;

protected:
    ~MoneyReceiver() = default;
};

}  // namespace tt
