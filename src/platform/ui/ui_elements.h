// UI elements: components on scene objects under a Canvas, so the usual
// activation rules apply (a hidden panel hides and disables everything in it).
//
// Layout works in canvas units. A screen-space canvas is 1080 x 1920
// reference pixels (portrait) scaled to the screen; its origin is the
// bottom-left corner and y points up, so anchors (0,0)-(1,0.5) are the lower
// half of the screen. A world-space canvas lays out in the plane of its
// object, centred on its pivot, and the renderer places it with the object's
// world matrix (its scale turns canvas units into world units).
//
// Colours, fill amounts and alphas are plain public members: the tween
// manager animates them through pointers. The UI system notices changes to
// the layout fields by comparing them as runs of bytes (UiRect anchorMin to
// size, CanvasGroup alpha to ignoreParentGroups, Canvas renderMode to
// matchWidthOrHeight; Joystick areaHeight and side): keep each run
// together, in this order, and list a new field that layout reads there.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

// An axis-aligned rectangle; min is the corner with the smaller coordinates.
struct Rect2 {
    Vec2 min;
    Vec2 max;

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Where an element sits inside its parent's rectangle.
class UiRect final : public ComponentOf<UiRect> {
public:
    TT_COMPONENT(UiRect);
    static constexpr EngineKind kEngineKind = EngineKind::UiRect;
    UiRect() : ComponentOf(kEngineKind) {}

    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle, (0,0) bottom-left
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};  // the point of this rectangle that the position places
    Vec2 anchoredPosition;   // pivot offset from the anchors, in canvas units
    Vec2 size{100, 100};     // added to the anchors' span (the full size when they meet)

    void Reflect(FieldVisitor& v) override;
};

enum class CanvasMode { ScreenSpace, WorldSpace };

// The root of a tree of UI elements. Canvases draw in ascending sort order;
// equal orders draw in hierarchy order.
class Canvas final : public ComponentOf<Canvas> {
public:
    TT_COMPONENT(Canvas);
    static constexpr EngineKind kEngineKind = EngineKind::Canvas;
    Canvas() : ComponentOf(kEngineKind) {}

    CanvasMode renderMode = CanvasMode::ScreenSpace;
    int sortOrder = 0;
    Vec2 referenceResolution{1080, 1920};  // screen space: the canvas size in reference pixels
    float matchWidthOrHeight = 0.5f;       // 0 scales with the width, 1 with the height
    // World space: shifted on the screen, after the camera has moved, so that all
    // of it stays inside the view by `screenMargin` (a share of the shorter side),
    // clear of the HUD where it can be; drawn smaller only where it cannot fit.
    bool keepOnScreen = false;
    float screenMargin = 0.03f;

    // Reference pixels to screen pixels for a screen of `screenSize` (1 for world space).
    float ScaleFor(Vec2 screenSize) const;
    // Where the keep-on-screen step put this canvas this frame: screen pixels
    // (y down) it is moved by, and the share of its size it is drawn at (below
    // 1 only when the camera is so near that it would not fit on the screen).
    Vec2 screenShift() const { return screenShift_; }
    float screenScale() const { return screenScale_; }
    void SetScreenPlacement(Vec2 shift, float scale) {
        screenShift_ = shift;
        screenScale_ = scale;
    }

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

private:
    Vec2 screenShift_;
    float screenScale_ = 1;
};

// Fades and gates a subtree: alphas multiply, interactable and
// blocksRaycasts must hold for every group above an element.
class CanvasGroup final : public ComponentOf<CanvasGroup> {
public:
    TT_COMPONENT(CanvasGroup);
    static constexpr EngineKind kEngineKind = EngineKind::CanvasGroup;
    CanvasGroup() : ComponentOf(kEngineKind) {}

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;  // false: pointer presses pass through the subtree
    bool ignoreParentGroups = false;

    void SetAlpha(float a) { alpha = a; }
    void Reflect(FieldVisitor& v) override;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A picture (or a plain colour when it has none), optionally filled in part.
class Image final : public ComponentOf<Image> {
public:
    TT_COMPONENT(Image);
    static constexpr EngineKind kEngineKind = EngineKind::Image;
    Image() : ComponentOf(kEngineKind) {}

    std::string picture;  // picture name the renderer looks up; empty: a plain rectangle
    Color color;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
                         // Radial360: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    float fillAmount = 1;       // 0..1 of the picture shown, for the Filled type
    bool raycastTarget = true;  // catches pointer presses (and blocks what is below)

    // Multiplied into the colour when drawn; a Button sets it for its tint.
    Color tint;

    float clampedFill() const { return Clamp01(fillAmount); }
    void SetFillAmount(float amount) { fillAmount = amount; }
    void Reflect(FieldVisitor& v) override;
};

enum class TextAlignment {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

class Text final : public ComponentOf<Text> {
public:
    TT_COMPONENT(Text);
    static constexpr EngineKind kEngineKind = EngineKind::Text;
    Text() : ComponentOf(kEngineKind) {}

    std::string text;
    float fontSize = 48;  // canvas units
    Color color;
    TextAlignment alignment = TextAlignment::Center;
    bool raycastTarget = false;

    void SetText(std::string t) { text = std::move(t); }
    void Reflect(FieldVisitor& v) override;
};

enum class ButtonTransition { None, ColorTint };

// A pressable element. A pointer press over it runs onPress, the release
// runs onRelease, and a release over the same button also runs onClick.
// Press and Click need the button to be interactable (its own flag, active
// and enabled, and every canvas group above it); Release runs for a button
// that was pressed, so visuals pressed down always come back up.
class Button final : public ComponentOf<Button> {
public:
    TT_COMPONENT(Button);
    static constexpr EngineKind kEngineKind = EngineKind::Button;
    Button() : ComponentOf(kEngineKind) {}

    bool interactable = true;
    ActionList onPress;
    ActionList onRelease;
    ActionList onClick;
    ButtonTransition transition = ButtonTransition::ColorTint;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Handle<Image> targetGraphic;  // tinted; empty: the Image on the button's own object

    // Operations "Press", "Release" and "Click" (the headless runner presses
    // buttons by path through them). Each answers whether it ran its list.
    bool Press();
    bool Release();
    bool Click();
    void SetInteractable(bool value) { interactable = value; }

    bool IsInteractable() const;  // the flag, active and enabled, and the groups above
    bool pressed() const { return pressed_; }
    Color CurrentTint() const;  // the tint for the present state
    Image* TintTarget() const;  // the image that takes the tint, or null

    void OnDisable() override { pressed_ = false; }
    void Reflect(FieldVisitor& v) override;

private:
    bool pressed_ = false;
};

// Whether every canvas group above `object` (and on it) lets the pointer
// interact; false when a group says no.
bool GroupsAllowInteraction(const SceneObject& object);

}  // namespace tt
