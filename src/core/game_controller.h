// The level's conductor: restores the ledger and the guide's task at start,
// starts analytics, runs the money stream into the construction site the
// player stands on, counts completed tasks towards the guide's next one,
// offers the "pop" scale tween, holds shared references and reacts to the
// developer keys Space and B.
#pragma once

#include <vector>

#include "core/money_receiver.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/tweens/easing.h"

namespace tt {

class CeoGuide;

class GameController : public ComponentOf<GameController> {
public:
    TT_COMPONENT(GameController);

    static inline Handle<GameController> instance;  // set in Awake

    Handle<SceneObject> moneyBoxTemplate;           // one money bundle (sites, exchange buildings)
    Handle<SceneObject> moneyBoxTemplateWParticle;  // a bundle with a particle trail (house rent)
    Handle<SceneObject> wobbleStackersCollector;    // common parent of the wobbling stacks
    int activePlayerIndex = 0;                      // carrier the joystick drives: 0 walker, 1 car
    int houseIndex = 0;                             // houses finished; saved as "houseIndex"
    Handle<SceneObject> ceo;                        // the guide's object (its CeoGuide component)
    Vec3 customerSpawnPoint;                        // where customers appear and leave
    std::vector<Handle<SceneObject>> indicators;    // guidance arrows
    Handle<SceneObject> island2;                    // the second island
    Handle<SceneObject> chasartaviRentMoney;        // shown by the Space developer key
    RoutineHandle StartBuildingConstructionHandle;  // the running money stream, if any
    int perReceiveMoneyCount = 0;                   // amount of the stream's next transfer

    void Awake() override;
    void Start() override;
    void Update() override;  // developer keys
    void OnDestroy() override;

    void SetUpGame();  // money and resource counts loaded and shown
    // A site the player (or the car) entered. Ignored while a stream runs.
    void StartBuildingConstruction(MoneyReceiver& construction, Vec3 moneySpawnPoint);
    void StopBuildingConstruction();  // the stream and its growth; the amount stays
    bool isStreaming() const;         // a money stream is running
    // Counts one completed task towards the guide's task `_ownerCeoTaskIndex`
    // after `_ceoTaskStartDelay` game seconds.
    void StartCeoTaskByDelay(int _ownerCeoTaskIndex, float _ceoTaskStartDelay);

    // Scales `scalingObject` to defScale * scaleAmount in 0.1 s and back in
    // 0.1 s; does nothing to an object that is already tweening.
    static void CircScaleTween(SceneObject& scalingObject, Vec3 defScale, float scaleAmount,
                               Ease ease = Ease::InCirc);

    void Reflect(FieldVisitor& v) override;

private:
    CeoGuide* Guide() const;  // the guide component on `ceo`, or null
    Routine MoneyStream(Handle<Component> site, Vec3 moneySpawnPoint);
    Routine MoneyGrowth();
    Routine CeoTaskByDelay(int ownerCeoTaskIndex, float delay);

    RoutineHandle growthHandle_;
};

}  // namespace tt
