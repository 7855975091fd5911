/*
 * Draws a rent and a name for one offered customer, gives press feedback, and turns a click into a
 * lease. The click writes the choice and the rent to the building and the save, directs the
 * figures in the controller's spawnedCustomers, and then closes the panel. The panel's
 * customerChosen is shared by its buttons and is what silences them afterwards.
 */
#include "houses/customer_btn.h"

#include <string>

#include "core/game_controller.h"
#include "core/saturated_add.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "houses/customer.h"
#include "houses/customer_controller.h"
#include "houses/customer_panel.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/press_feel.h"
#include "platform/ui/ui_elements.h"

namespace tt {

void CustomerBtn::Reflect(FieldVisitor& v) {
    Field(v, "parentPanel", parentPanel);
    Field(v, "rentPrice", rentPrice);
    Field(v, "customerIndex", customerIndex);
    Field(v, "priceTxt", priceTxt);
    Field(v, "names", names);
    Field(v, "nameTxt", nameTxt);
    Field(v, "interactable", interactable);
    Field(v, "defScale", defScale);
    Field(v, "upgradeBtnTransform", upgradeBtnTransform);
    Field(v, "bgImg", bgImg);
    Field(v, "normalColor", normalColor);
    Field(v, "pointerDownColor", pointerDownColor);
}

void CustomerBtn::Awake() {
    defScale = object().localScale();
}

void CustomerBtn::Start() {
    Random& random = engine().random();
    // With the bounds 10 and 24 the call is Range(10, 25), which yields 10 to 24.
    rentPrice = random.Range(kMinRent, kMaxRent + 1);  // the upper bound of an int draw is left out
    // An empty list gives an empty label and skips the draw, as there is no valid index; with
    // three names the draw is 0, 1 or 2.
    const std::string name =
        names.empty() ? std::string()
                      : names[static_cast<size_t>(random.Range(0, static_cast<int>(names.size())))];
    if (Text* label = nameTxt.get()) label->SetText(name);
    if (Text* label = priceTxt.get()) label->SetText(std::to_string(rentPrice) + " / Mo.");
}

void CustomerBtn::OnEnable() {
    if (SceneObject* body = upgradeBtnTransform.get())
        engine().tweens().PunchScale(*body, {0.2f, 0.2f, 0.2f}, 0.3f, 10, 1);
}

void CustomerBtn::OnDisable() {
    if (Image* bg = bgImg.get()) {
        // The running tween is killed before the colour is reset, or it could write over
        // normalColor afterwards.
        engine().tweens().Kill(*bg, TweenProperty::Value);
        bg->color = normalColor;
    }
    object().SetLocalScale(defScale);
}

// Without a panel only interactable decides, so such a button still shows presses, but
// OnClickChoose then stops at its warning.
bool CustomerBtn::reacts() const {
    const CustomerPanel* panel = parentPanel.get();
    return interactable && !(panel && panel->customerChosen);
}

PressLook CustomerBtn::pressLook() const {
    return {upgradeBtnTransform.get(), defScale, bgImg.get(), normalColor, pointerDownColor};
}

void CustomerBtn::OnPointerDown() {
    if (reacts()) ShowPressed(engine().tweens(), pressLook());
}

void CustomerBtn::OnPointerUp() {
    if (reacts()) ShowReleased(engine().tweens(), pressLook());
}

void CustomerBtn::OnClickChoose() {
    if (!reacts()) return;
    CustomerPanel* panel = parentPanel.get();
    BuildingController* house = panel ? panel->ownerBuilding.get() : nullptr;
    // Checked before anything is changed, so a button without a building leaves the tutorial, the
    // save and the figures as they were.
    if (!house) {
        log::Warning("CustomerBtn on " + object().path() +
                     ": no parentPanel with an ownerBuilding; nothing is rented.");
        return;
    }
    TutorialController* tutorial = TutorialController::instance.get();
    if (tutorial) tutorial->OnCompleteTutorialStep(16);
    if (const GameController* gc = GameController::instance.get())
        for (const Handle<SceneObject>& indicator : gc->indicators)
            if (indicator) indicator->SetActive(false);
    if (tutorial)
        if (TutorialPoint* point = tutorial->activeTutorialPoint.get())
            point->object().SetActive(false);

    // Both the flag and a rent above zero keep CustomersRoutine from bringing customers to this
    // house again, so each is saved as soon as it is set.
    house->chosenCustomerForHouse = true;
    SaveSystemManager::SaveField(house->PlotKey("chosenCustomerForHouse"), true);
    // The drawn rent is added to what the house already has, 0 + 18 giving 18, and a sum too large
    // for the type stops at its limit instead of wrapping.
    house->rentPrice = SaturatedAdd(house->rentPrice, rentPrice);
    SaveSystemManager::SaveField(house->PlotKey("Rent Price"),
                                 static_cast<int32_t>(house->rentPrice));

    if (CustomerController* owner = panel->customerControllerOwner.get()) {
        const size_t chosen = static_cast<size_t>(customerIndex);
        for (size_t i = 0; i < owner->spawnedCustomers.size(); ++i) {
            SceneObject* figure = owner->spawnedCustomers[i].get();
            Customer* customer = figure ? figure->GetComponent<Customer>() : nullptr;
            if (!customer) continue;
            // A negative customerIndex matches no figure, so every customer is sent away.
            if (i == chosen && customerIndex >= 0) {
                customer->chosenOne = true;
                customer->GoInHouse();
            } else {
                customer->GoOut();
            }
        }
    }
    // Set before the panel closes: HideDesignPanel only triggers the leaving animation, and the
    // buttons stay active until HideDesignPanel_OnEvent, so a second click in between must already
    // find them deaf.
    panel->customerChosen = true;
    panel->HideDesignPanel();
}

}  // namespace tt
