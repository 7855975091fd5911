// A fixed heap of money objects placed in the level. How much of it shows
// follows the money stored under the pile's name (1000 money is a full heap);
// the walking character walking into it collects all of it at once.
//
// Collecting pays first and animates afterwards: the ledger is credited and
// the pile emptied in one save, then a picture of the heap shrinks into its
// top. Touching it again during the shrink pays nothing, and a game ended
// during the shrink has lost nothing and gained nothing twice.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class MoneyPile : public ComponentOf<MoneyPile> {
public:
    TT_COMPONENT(MoneyPile);

    static constexpr int kFullHeap = 1000;  // money that shows every object of the heap

    int moneyInStack = 0;    // money held; saved under the pile's name
    float fill = 0;          // visible share: the first fill x N objects show
    int rotationRange = 10;  // degrees of the random turn of each object
    std::vector<Handle<SceneObject>> moneyObjects;  // the pile's children, built at start

    void Start() override;
    void Update() override;  // shows the first fill x N objects, hides the rest
    void OnTriggerEnter(Volume& other) override;  // "Player": Collect

    void Collect();
    // Sets the held money to `moneyAmount` (the new total, not an increment),
    // adds `fillStrength` to the visible share, and saves when `saveData`.
    void AddMoney(int moneyAmount, float fillStrength, bool saveData);

    void Reflect(FieldVisitor& v) override;

private:
    void ShowShare();
    void ShrinkPicture();  // the heap as it looked, shrinking into its top
};

}  // namespace tt
