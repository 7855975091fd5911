// One customer on the tenant choice: a name and a monthly rent drawn when the
// button starts. Choosing it rents the house to that customer, sends the
// customer in and the others away, and closes the panel. Level data binds
// OnPointerDown, OnPointerUp and OnClickChoose to the button's press, release
// and click. Once any customer of the panel is chosen every button of it is
// deaf, so the house is rented only once.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/press_feel.h"

namespace tt {

class CustomerPanel;
class Image;
class Text;

class CustomerBtn : public ComponentOf<CustomerBtn> {
public:
    TT_COMPONENT(CustomerBtn);

    Handle<CustomerPanel> parentPanel;
    int rentPrice = 0;               // per month, drawn at start from 10 to 24
    int customerIndex = 0;           // into the controller's spawnedCustomers
    Handle<Text> priceTxt;           // rent + " / Mo."
    std::vector<std::string> names;  // drawn from at start
    Handle<Text> nameTxt;
    bool interactable = true;
    Vec3 defScale = Vec3::One();              // the button's scale when it woke
    Handle<SceneObject> upgradeBtnTransform;  // the part that is scaled and punched
    Handle<Image> bgImg;
    Color normalColor{1, 1, 1, 1};
    Color pointerDownColor{0.8f, 0.8f, 0.8f, 1};

    static constexpr int kMinRent = 10;  // the draw's bounds, both included
    static constexpr int kMaxRent = 24;

    void Awake() override;  // defScale
    void Start() override;  // the draws and labels
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    void OnPointerDown();
    void OnPointerUp();
    void OnClickChoose();

    bool reacts() const;  // interactable and no customer of the panel chosen yet

private:
    PressLook pressLook() const;
};

}  // namespace tt
