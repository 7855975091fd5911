/*
 * Registers the UI component types and binds methods of some of them to operation names. A flag
 * local to the function makes every call after the first return without doing anything.
 */
#include "platform/ui/ui_types.h"

#include "platform/scene/type_registration.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_elements.h"

namespace tt {

void RegisterUiTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a repeated call neither registers a type nor adds an
    // operation a second time.
    done = true;
    RegisterComponentType<UiRect>();
    RegisterComponentType<Canvas>();
    auto& group = RegisterComponentType<CanvasGroup>();
    AddOperation(group, "SetAlpha", &CanvasGroup::SetAlpha);
    auto& image = RegisterComponentType<Image>();
    AddOperation(image, "SetFillAmount", &Image::SetFillAmount);
    auto& text = RegisterComponentType<Text>();
    AddOperation(text, "SetText", &Text::SetText);
    auto& button = RegisterComponentType<Button>();
    AddOperation(button, "Press", &Button::Press);
    AddOperation(button, "Release", &Button::Release);
    AddOperation(button, "Click", &Button::Click);
    AddOperation(button, "SetInteractable", &Button::SetInteractable);
    RegisterComponentType<Joystick>();
}

}  // namespace tt
