// The tenant choice of one house: one CustomerBtn per waiting customer. While
// it is open the character stands still behind the HUD's dimming layer.
// Level data binds ShowDesignPanel to the pad behind the customer
// controller's `customerPanel`; the end of the "Leave" animation calls
// HideDesignPanel_OnEvent.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class BuildingController;
class CustomerController;

class CustomerPanel : public ComponentOf<CustomerPanel> {
public:
    TT_COMPONENT(CustomerPanel);

    Handle<CustomerController> customerControllerOwner;  // whose customers are shown
    Handle<BuildingController> ownerBuilding;            // the house being rented
    bool customerChosen = false;                         // set by the choice
    Handle<Animator> customerPanelAnimator;              // trigger "Leave"
    Handle<SceneObject> tutorialHandObj;                 // hidden when the panel closes

    void Reflect(FieldVisitor& v) override;

    // Opens the choice; once a customer is chosen it stays closed.
    void ShowDesignPanel();
    void HideDesignPanel();          // plays "Leave"; the character may walk again
    void HideDesignPanel_OnEvent();  // end of "Leave": the hand and the panel go

private:
    void SetPlayerHeld(bool held);
    void ShowButtonsOfPresentCustomers();
};

}  // namespace tt
