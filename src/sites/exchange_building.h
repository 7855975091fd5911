// A building that buys the wood and bricks the player carries on the back and
// pays in money bundles piled on its own stack. Level data binds
// StartExchanging / StopExchanging to its delivery pad and StartMoneyPickUp to
// its pick-up pad. The longer the player stays on the delivery pad, the more
// items each step takes. The pile's bundle count is saved, so an uncollected
// pile survives a restart: under "MoneyCountExchange" when the level has one
// exchange building, under "MoneyCountExchange" + the building's object name
// when it has several (one shared key would let their piles overwrite each other).
// A long wait makes a tall pile: past maxShownBundles the bundles are kept on
// the pile (counted, saved and paid as ever) but hidden, and leave from the
// top of the shown heap when collected.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class ParticleEffect;
class Stacker;

class ExchangeBuilding : public ComponentOf<ExchangeBuilding> {
public:
    TT_COMPONENT(ExchangeBuilding);

    Handle<Stacker> stacker;                           // the money pile; its items are the bundles
    Handle<SceneObject> meshTrans;                     // the model, punched on every exchange step
    Handle<SceneObject> resourceReceivePoint;          // where received items jump to
    RoutineHandle startExchangingHandle;               // the running exchange loop
    int perReceiveBoxCount = 0;                        // items taken per exchange step
    bool havePriceBox = false;                         // the building has a price display
    Handle<SceneObject> pricesBoxObj;                  // shown while the player brings nothing
    Handle<SceneObject> priceBoxCollector;             // parent of the display's entries
    Handle<SceneObject> priceBoxTemplate;              // one entry, placed per resource kind
    Handle<ParticleEffect> onMaterialReceiveParticle;  // played on every exchange step
    bool moneyGetRoutineFinished = true;               // false while a pick-up run goes on
    int maxShownBundles = 0;  // the heap shows at most this many; the rest wait hidden (0: all)

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    void StartExchanging();   // delivery pad entered; ignored while exchanging
    void StopExchanging();    // delivery pad left; items already on their way still pay
    void StartMoneyPickUp();  // sends the whole pile to the player; ignored while one runs
    void SetActivePriceBox(bool activate);

    void SpawnMoney();  // one bundle onto the pile
    // Takes one item off the player's back into the building and out of the ledger.
    void ReceiveResource(SceneObject* recourceTrans, int _resourceIndex);

    int pileCount() const;                                   // bundles on the pile now
    const std::string& saveKey() const { return saveKey_; }  // chosen at start

private:
    Routine IncreasePerBoxCountRoutine();
    Routine StartExchangingRoutine();
    Routine SpawnMoneyWithDelay(int count);
    Routine CallAfterOnFrame(Handle<SceneObject> bundle);
    Routine GetMoneyByDelayRoutine();
    void SavePileCount() const;
    void SendBundleToPlayer(SceneObject& bundle, SceneObject& player);
    int PriceOf(int resourceIndex) const;
    Stacker* PlayerBackStack() const;

    RoutineHandle growthHandle_;
    std::string saveKey_ = "MoneyCountExchange";
};

}  // namespace tt
