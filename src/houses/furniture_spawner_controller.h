// The furniture workshop: while the player stands at it, it takes the
// player's money one unit at a time (an item flies from above the player's
// head into the workshop per unit), and every woodNeededForOne units make one
// furniture box, over spawnDelay seconds with a fill bar, onto its output
// stack. A label shows how many further boxes are already paid for. Level
// data binds ReceiveItem to entering its pad and StopLoop to leaving it.
//
// The cost fields speak of wood; the units they count are money.
//
// Money is never taken beyond what the player has: items already flying
// count against it. Units paid and not yet turned into a box (including the
// box being made) are saved under the workshop's object name + "woodReceived",
// so a restart makes them instead of losing the money.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class Image;
class Stacker;
class Text;

class FurnitureSpawnerController : public ComponentOf<FurnitureSpawnerController> {
public:
    TT_COMPONENT(FurnitureSpawnerController);

    Handle<Stacker> stacker;                          // the output stack of finished boxes
    bool canSpawn = false;                            // the player is here: money may be taken
    int woodNeededForOne = 10;                        // units per box; below 1 counts as 1
    int woodReceived = 0;                             // units received, not yet spent on a box
    int boxProduced = 0;                              // boxes made since start-up
    Handle<SceneObject> resourceToSpawn;              // template: the furniture box
    Handle<SceneObject> resourceToTake;               // template: what flies in per unit
    float spawnDelay = 2;                             // seconds to make one box
    Handle<Animator> buildingAnimator;                // bool "Working"
    float receiveTime = 0.4f;                         // seconds of one unit's flight
    float moneyDropDelay = 0.1f;                      // game seconds between two units
    Handle<SceneObject> car;                          // punched when a unit lands
    Handle<SceneObject> furnitureBuilding;            // punched when a box comes out
    Vec3 defCarScale = Vec3::One();                   // recorded at start
    Vec3 defTextScale = Vec3::One();                  // of boxAmount's parent, recorded at start
    Vec3 defFurnitureBuildingScale = Vec3::One();     // recorded at start
    std::vector<Handle<Animator>> buildingAnimators;  // enabled at every production cycle
    Handle<Image> costFiller;                         // fills 0 to 1 while a box is made
    int boxWillBeProduced = 0;         // further boxes paid for, when the last box started
    Handle<Text> boxAmount;            // shows boxWillBeProduced
    Handle<SceneObject> receivePoint;  // where the units land

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    void ReceiveItem();  // the player came: canSpawn, and a new throw routine
    void StopLoop();     // the player left: canSpawn false
    void UpdateBoxAmount();

    int unitsPerBox() const;    // woodNeededForOne, at least 1
    int moneyInFlight() const;  // units thrown and not yet landed (not yet paid)
    bool producing() const { return producing_; }
    std::string saveKey() const;  // object name + "woodReceived"

private:
    Routine SpawnFurinitureRoutine();
    Routine TutorialRoutine();
    Routine ThrowRoutine();
    void ThrowOneUnit();
    void Land(SceneObject* unit);
    void SavePaidUnits() const;
    int BoxesHeld() const;  // on the output stack and in the cart

    mutable std::vector<Handle<SceneObject>> inFlight_;  // units on their way in
    mutable std::string savedKey_;  // saveKey(), made at the first save of the paid units
    bool producing_ = false;        // a box's units are spent and the box is not out yet
};

}  // namespace tt
