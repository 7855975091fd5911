// One furniture place in a house: it takes the top box of the character's
// cart, shows its piece of furniture and stays filled for good (saved under
// {receiver name} + {owner house name} + "isBuilt"). Level data binds
// ReceiveItem to the action list of the place's pad.
//
// ownerHouse names the house plot's object; the plot's component derives from
// FurniturePlaceOwner and is told when the place is filled.
#pragma once

#include <string>

#include "core/joined_key.h"
#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class FurniturePlaceOwner;

class ItemReceiver : public ComponentOf<ItemReceiver> {
public:
    TT_COMPONENT(ItemReceiver);

    Handle<SceneObject> ownerHouse;    // the house plot this place belongs to
    Handle<SceneObject> receivePoint;  // where the box flies to
    Handle<SceneObject> mesh;          // the piece of furniture; shown once filled
    Handle<SceneObject> trigger;       // the place's pad; hidden once filled
    bool isBuilt = false;              // filled; saved

    void Start() override;  // restores isBuilt
    void Reflect(FieldVisitor& v) override;

    // Takes the cart's top box into this place, unless it is filled, a box is
    // already on its way here, or the cart is empty.
    void ReceiveItem();

    bool receiving() const;     // a box is on its way to this place
    JoinedKey saveKey() const;  // receiver name + owner house name + "isBuilt"

private:
    void Arrive(SceneObject* box);
    void ShowFilled();
    void TellOwner();
    void CheckKeyCollisions() const;

    // The box on its way here, from the throw to its arrival; a box destroyed
    // in flight (it never arrives) frees the place for the next one.
    Handle<SceneObject> inFlight_;
    bool ownerWarned_ = false;
};

}  // namespace tt
