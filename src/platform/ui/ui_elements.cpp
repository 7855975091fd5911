/*
 * Gives the UI components their behaviour: how a canvas scales to the screen, how a button answers
 * presses, and which fields reflection visits. Canvases add themselves to the engine's UI system
 * when enabled and remove themselves when disabled. Button operations and tints share one test,
 * IsInteractable, which climbs the object's parents through GroupsAllowInteraction; Release alone
 * skips it and relies on the pressed flag that Press set.
 */
#include "platform/ui/ui_elements.h"

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {
// Each list keeps the order of its enum's enumerators; change the two together.
const std::vector<std::string> kCanvasModes = {"ScreenSpace", "WorldSpace"};
const std::vector<std::string> kImageTypes = {"Simple", "Filled"};
const std::vector<std::string> kFillMethods = {"Horizontal", "Vertical", "Radial360"};
const std::vector<std::string> kAlignments = {
    "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};
const std::vector<std::string> kTransitions = {"None", "ColorTint"};
}  // namespace

void UiRect::Reflect(FieldVisitor& v) {
    Field(v, "anchorMin", anchorMin);
    Field(v, "anchorMax", anchorMax);
    Field(v, "pivot", pivot);
    Field(v, "anchoredPosition", anchoredPosition);
    Field(v, "size", size);
}

float Canvas::ScaleFor(Vec2 screenSize) const {
    if (renderMode == CanvasMode::WorldSpace) return 1;
    // The ratios and their logarithms need positive sizes, so any other size gives a scale of 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 ||
        screenSize.y <= 0)
        return 1;
    // Blend the two ratios in log space, so a screen twice as wide and half
    // as tall keeps the scale at 1 with an even match.
    float byWidth = std::log2(screenSize.x / referenceResolution.x);
    float byHeight = std::log2(screenSize.y / referenceResolution.y);
    // For a 1080 x 2400 screen, a 1080 x 1920 reference and a match of 0.5, the logs are 0 and
    // about 0.32, so the scale is 2^0.16, about 1.12.
    return std::exp2(Lerp(byWidth, byHeight, Clamp01(matchWidthOrHeight)));
}

void Canvas::OnEnable() {
    engine().ui().AddCanvas(this);
}
void Canvas::OnDisable() {
    // Clears the last shift and shrink, which would otherwise still be set when the canvas is
    // enabled again.
    SetScreenPlacement({}, 1);
    engine().ui().RemoveCanvas(this);
}

void Canvas::Reflect(FieldVisitor& v) {
    EnumField(v, "renderMode", renderMode, kCanvasModes);
    Field(v, "sortOrder", sortOrder);
    Field(v, "referenceResolution", referenceResolution);
    Field(v, "matchWidthOrHeight", matchWidthOrHeight);
    Field(v, "keepOnScreen", keepOnScreen);
    Field(v, "screenMargin", screenMargin);
}

void CanvasGroup::Reflect(FieldVisitor& v) {
    Field(v, "alpha", alpha);
    Field(v, "interactable", interactable);
    Field(v, "blocksRaycasts", blocksRaycasts);
    Field(v, "ignoreParentGroups", ignoreParentGroups);
}

void Image::Reflect(FieldVisitor& v) {
    Field(v, "picture", picture);
    Field(v, "color", color);
    EnumField(v, "type", type, kImageTypes);
    EnumField(v, "fillMethod", fillMethod, kFillMethods);
    Field(v, "fillOrigin", fillOrigin);
    Field(v, "fillClockwise", fillClockwise);
    Field(v, "fillAmount", fillAmount);
    Field(v, "raycastTarget", raycastTarget);
}

void Text::Reflect(FieldVisitor& v) {
    Field(v, "text", text);
    Field(v, "fontSize", fontSize);
    Field(v, "color", color);
    EnumField(v, "alignment", alignment, kAlignments);
    Field(v, "raycastTarget", raycastTarget);
}

// Walks from the object itself up to the root, passing over disabled groups. A group's own flag is
// tested before ignoreParentGroups, so a group that ignores its parents can still refuse; with no
// groups the answer is true.
bool GroupsAllowInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupsAllowInteraction(object());
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    // Set before the list runs, so an action that disables the button leaves it unpressed through
    // OnDisable.
    pressed_ = true;
    onPress.Invoke();
    return true;
}

// Does not ask IsInteractable, so a button locked while held still runs onRelease. Clearing the
// flag first makes a second Release return false.
bool Button::Release() {
    if (!pressed_ || !isActiveAndEnabled()) return false;
    pressed_ = false;
    onRelease.Invoke();
    return true;
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    if (const auto& feedback = engine().ui().clickFeedback) feedback();
    onClick.Invoke();
    return true;
}

// Disabled wins over pressed: a held button that gets locked shows disabledColor.
Color Button::CurrentTint() const {
    if (transition == ButtonTransition::None) return Color::White();
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

Image* Button::TintTarget() const {
    if (Image* target = targetGraphic.get()) return target;
    return object().GetComponent<Image>();
}

void Button::Reflect(FieldVisitor& v) {
    Field(v, "interactable", interactable);
    Field(v, "onPress", onPress);
    Field(v, "onRelease", onRelease);
    Field(v, "onClick", onClick);
    EnumField(v, "transition", transition, kTransitions);
    Field(v, "normalColor", normalColor);
    Field(v, "pressedColor", pressedColor);
    Field(v, "disabledColor", disabledColor);
    Field(v, "targetGraphic", targetGraphic);
}

}  // namespace tt
