// What a furniture place (ItemReceiver) tells the house it belongs to. The
// house plot component derives from this and sits on the object named by the
// place's ownerHouse, so that the places here need not know the house's code.
#pragma once

namespace tt {

class ItemReceiver;
class SceneObject;

class FurniturePlaceOwner {
public:
    // `place` is filled (just now, or restored at start): the house takes it
    // off its list of places still to fill and refreshes its labels.
    virtual void OnFurniturePlaceFilled(ItemReceiver& place) = 0;

protected:
    ~FurniturePlaceOwner() = default;
};

// The first component on `houseObject` deriving from FurniturePlaceOwner, or
// null. Valid for this frame only; do not keep it.
FurniturePlaceOwner* FindFurniturePlaceOwner(SceneObject& houseObject);

}  // namespace tt
