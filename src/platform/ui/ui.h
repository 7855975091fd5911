// The UI system: lays out the UI elements under every canvas, hit tests
// the pointer against them and turns presses into button calls and joystick
// drags. It runs in frame phase 1, right after input; the renderer may lay
// out again before drawing so that changes made during the frame show.
//
// Hit testing takes the top-most element in draw order whose rectangle
// holds the pointer and that catches presses (an Image or Text with
// raycastTarget, a Button, a Joystick), skipping subtrees whose canvas group
// blocks no raycasts or is fully transparent. The press goes to the nearest
// Button or Joystick on that element or above it; a non-interactable one
// swallows it. World-space canvases are drawn but take no pointer input.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class Scene;
class SceneObject;
class Input;
class Component;

// One laid-out object under a canvas. Pointers are valid until the end of
// the frame; do not keep them.
struct UiNode {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
    Rect2 rect;        // canvas units, y up
    Rect2 screenRect;  // screen pixels, y down (screen-space canvases only)
    float scale = 1;   // canvas units to screen pixels
    bool screenSpace = true;
    float alpha = 1;             // product of the canvas groups above and on the object
    bool interactable = true;    // every group above lets the pointer interact
    bool blocksRaycasts = true;  // every group above catches presses
    Image* image = nullptr;      // the element's parts, when it has them
    Text* text = nullptr;
    Button* button = nullptr;
    Joystick* joystick = nullptr;
};

class UiSystem {
public:
    float textScale = 1;  // the player's text size, multiplied into every text when drawn
    // Run at every click of an interactable button, before its own list: the
    // game's one click sound and tick, so no level has to bind them per button.
    std::function<void()> clickFeedback;

    // Frame phase 1: layout, then the pointer press or release of this frame.
    void ProcessInput(Input& input, Scene& scene);
    // Lays out the canvases that changed for a screen of `screenSize` pixels
    // and sets button tints. A canvas is laid out again when the scene saw a
    // change to an object its last layout read (see SceneObject::WatchForLayout)
    // or a field that layout reads differs from what it read.
    void UpdateLayout(Scene& scene, Vec2 screenSize);
    // How many canvases the last UpdateLayout laid out (0: nothing changed).
    int lastLaidOut() const { return lastLaidOut_; }

    // Results of the last layout, back to front (draw order). Valid until the next layout.
    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiNode* NodeOf(const SceneObject& object) const;  // null when not laid out
    // The element that catches a press at `screenPosition`, or null.
    const UiNode* HitTest(Vec2 screenPosition) const;
    // The Button or Joystick that a press at `screenPosition` goes to, or null.
    Component* PointerTargetAt(Vec2 screenPosition) const;

    Button* pressedButton() const { return pressed_.get(); }
    Joystick* draggedJoystick() const { return dragged_.get(); }
    // A screen position in the canvas units of a laid-out node.
    Vec2 ScreenToCanvas(const UiNode& node, Vec2 screenPosition) const;

    // Canvases announce themselves while active and enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

private:
    struct Frame;  // layout context handed down the hierarchy
    struct CanvasBatch {
        const SceneObject* object = nullptr;  // the canvas's
        int sortOrder = 0;
        std::vector<int>
            hierarchyKey;  // sibling indices from the root: ties draw in hierarchy order
        std::vector<UiNode> nodes;
    };
    // A top-level canvas with the canvases nested in it, laid out together.
    // Its place in layouts_ plus one is its layout group in the scene.
    struct CanvasLayout {
        Canvas* canvas = nullptr;
        // The first `used` hold this layout's; kept apart so that nested
        // canvases adding batches leave the lists being filled in place.
        std::vector<std::unique_ptr<CanvasBatch>> batches;
        size_t used = 0;
        // The component fields the layout read: where each run of them is,
        // how long it is, and the bytes it held.
        std::vector<const void*> inputSources;
        std::vector<uint32_t> inputSizes;
        std::vector<uint8_t> inputs;
        bool valid = false;
    };
    // Each canvas of the scene, hidden ones too, keeps list storage of its own
    // with room for everything under it, counted when canvases come or go; a
    // canvas taking a place in layouts_ brings it along and leaves it again,
    // so a panel or a world label coming into view fills lists that already
    // have the room instead of growing them in play.
    struct KeptLayout {
        Handle<Canvas> canvas;
        CanvasLayout storage;  // its lists, while the canvas holds no place
    };
    static void SwapStorage(CanvasLayout& a, CanvasLayout& b);
    void MakeRoom(Scene& scene);
    void PlaceCanvases(size_t placesUsed);  // topLevel_[i] takes place i, with its storage
    CanvasLayout* KeptStorageOf(const Canvas* canvas);
    void LayOutTree(CanvasLayout& layout, uint32_t group);
    void LayOutCanvas(Canvas& canvas, const Frame* parentFrame);
    void LayOut(SceneObject& object, const Frame& parent, bool canvasRoot,
                std::vector<UiNode>& out);
    void Record(const Component& c);  // notes the fields of `c` that layout reads
    bool InputsUnchanged(const CanvasLayout& layout) const;
    void CollectNodes(std::vector<CanvasLayout>& layouts, std::vector<UiNode>& out);
    void VerifySkippedLayout(Scene& scene);  // debug builds: a fresh layout agrees
    void PlaceJoystickParts(Joystick& joystick);
    void EndDrag(Input& input);

    std::vector<Handle<Canvas>> canvases_;
    bool canvasesChanged_ = true;
    std::vector<Canvas*> topLevel_;      // scratch: this frame's top-level canvases
    std::vector<CanvasLayout> layouts_;  // the first layoutCount_ are in use
    size_t layoutCount_ = 0;
    CanvasLayout* current_ = nullptr;  // the one being laid out
    uint32_t currentGroup_ = 0;
    std::vector<const CanvasBatch*> sorted_;  // scratch for draw order
    int lastLaidOut_ = 0;
    std::vector<UiNode> nodes_;
    std::vector<uint32_t> nodeIndex_;    // object slot -> index in nodes_ plus one; 0: none
    std::vector<KeptLayout> kept_;       // see KeptLayout
    size_t canvasesCounted_ = SIZE_MAX;  // canvas components when MakeRoom last ran
    Vec2 screenSize_{1080, 1920};
    Handle<Button> pressed_;
    Handle<Joystick> dragged_;
};

}  // namespace tt
