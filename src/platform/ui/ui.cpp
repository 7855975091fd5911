/*
 * Lays out the active canvases into one flat list of nodes in drawing order, and turns pointer
 * input into button and joystick actions on that list. UpdateLayout lays out again only the
 * top-level canvases whose recorded fields changed or that were marked; LayOutTree walks each, and
 * CollectNodes sorts the batches into nodes_. NodeOf, HitTest and ProcessInput read nodes_, so
 * they see the last layout, and pointers into it last until it is rebuilt. MakeRoom and
 * PlaceCanvases keep each canvas's buffers with it as it moves between places.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"

namespace tt {

// What a child needs from its parent to lay itself out.
struct UiSystem::Frame {
    Canvas* canvas = nullptr;
    bool screenSpace = true;
    float scale = 1;  // canvas units to screen pixels
    Rect2 rect;       // the parent's rectangle in its own local units
    Vec2 s{1, 1};     // the parent's local units to canvas units: p * s + o
    Vec2 o;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Lists sibling indices from the root down. Compared as vectors, {0, 2} comes before {0, 2, 1} and
// {0, 3}, so at equal sortOrder a canvas comes before those nested in it.
void HierarchyKey(const SceneObject& object, std::vector<int>& key) {
    key.clear();
    for (const SceneObject* o = &object; o; o = o->parent()) key.push_back(o->siblingIndex());
    std::reverse(key.begin(), key.end());
}

Canvas* EnabledCanvasOn(const SceneObject& object) {
    Canvas* c = object.GetComponent<Canvas>();
    return c && c->enabled() ? c : nullptr;
}

bool CatchesPresses(const UiNode& n) {
    return (n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget) || n.button ||
           n.joystick;
}

}  // namespace

void UiSystem::AddCanvas(Canvas* canvas) {
    canvasesChanged_ = true;
    for (auto& h : canvases_)
        if (h.get() == canvas) return;
    canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
    canvasesChanged_ = true;
    std::erase_if(canvases_, [canvas](const Handle<Canvas>& h) { return !h || h.get() == canvas; });
}

namespace {

// The fields of an engine UI component that layout reads: a run of
// members declared one after another, compared as bytes.
struct InputSpan {
    const void* first = nullptr;
    size_t size = 0;
};

// `first` and `last` must be members of one object, `last` not declared before `first`. The bytes
// between are taken too, padding included, so a member added inside the run is watched without
// further work, and one moved out of it no longer is.
template <class A, class B>
InputSpan SpanOf(const A& first, const B& last) {
    const auto* begin = reinterpret_cast<const char*>(&first);
    const auto* end = reinterpret_cast<const char*>(&last) + sizeof(B);
    return {begin, static_cast<size_t>(end - begin)};
}

// Calls `f` with each run of fields of `c` that layout reads.
template <class F>
void ForEachInputSpan(const Component& c, F&& f) {
    switch (c.engineKind()) {
        case EngineKind::UiRect: {
            const auto& r = static_cast<const UiRect&>(c);
            f(SpanOf(r.anchorMin, r.size));
            break;
        }
        case EngineKind::CanvasGroup: {
            const auto& g = static_cast<const CanvasGroup&>(c);
            f(SpanOf(g.alpha, g.ignoreParentGroups));
            break;
        }
        case EngineKind::Joystick: {
            const auto& j = static_cast<const Joystick&>(c);
            // These two are not neighbours in Joystick. Separate runs leave out the members
            // between them, such as sensitivity and floating, which change the drag but no
            // rectangle.
            f(SpanOf(j.areaHeight, j.areaHeight));
            f(SpanOf(j.side, j.side));
            break;
        }
        case EngineKind::Canvas: {
            const auto& k = static_cast<const Canvas&>(c);
            f(SpanOf(k.renderMode, k.matchWidthOrHeight));
            break;
        }
        default:
            break;
    }
}

[[maybe_unused]] bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;  // NaN stays NaN, -0 differs from 0
}

[[maybe_unused]] bool SameRect(const Rect2& a, const Rect2& b) {
    return SameBits(a.min.x, b.min.x) && SameBits(a.min.y, b.min.y) && SameBits(a.max.x, b.max.x) &&
           SameBits(a.max.y, b.max.y);
}

[[maybe_unused]] bool SameNode(const UiNode& a, const UiNode& b) {
    return a.object == b.object && a.canvas == b.canvas && SameRect(a.rect, b.rect) &&
           (!a.screenSpace || SameRect(a.screenRect, b.screenRect)) && SameBits(a.scale, b.scale) &&
           a.screenSpace == b.screenSpace && SameBits(a.alpha, b.alpha) &&
           a.interactable == b.interactable && a.blocksRaycasts == b.blocksRaycasts &&
           a.image == b.image && a.text == b.text && a.button == b.button &&
           a.joystick == b.joystick;
}

}  // namespace

// Keeps the address of each run beside a copy of its bytes, for InputsUnchanged to compare later.
// The addresses point into live components, so they hold only as long as those components do.
void UiSystem::Record(const Component& c) {
    CanvasLayout& layout = *current_;
    ForEachInputSpan(c, [&layout](InputSpan span) {
        const auto* bytes = static_cast<const uint8_t*>(span.first);
        layout.inputSources.push_back(span.first);
        layout.inputSizes.push_back(static_cast<uint32_t>(span.size));
        layout.inputs.insert(layout.inputs.end(), bytes, bytes + span.size);
    });
}

bool UiSystem::InputsUnchanged(const CanvasLayout& layout) const {
    const uint8_t* seen = layout.inputs.data();
    for (size_t i = 0; i < layout.inputSources.size(); ++i) {
        const size_t size = layout.inputSizes[i];
        if (std::memcmp(layout.inputSources[i], seen, size) != 0) return false;
        seen += size;
    }
    return true;
}

namespace {
// What a canvas's layout can hold at most: its objects, hidden ones included,
// the runs of fields it records and the canvases nested in it.
struct Room {
    size_t nodes = 0;
    size_t spans = 0;
    size_t bytes = 0;
    size_t canvases = 0;
    uint32_t topSlot = 0;  // the highest handle slot among the objects
};

void CountRoom(const SceneObject& object, Room& room) {
    ++room.nodes;
    room.topSlot = std::max(room.topSlot, object.trackId().slot);
    for (const auto& c : object.components()) {
        if (c->engineKind() == EngineKind::Canvas) ++room.canvases;
        ForEachInputSpan(*c, [&room](InputSpan span) {
            ++room.spans;
            room.bytes += span.size;
        });
    }
    for (const auto& child : object.children()) CountRoom(*child, room);
}

size_t WithMargin(size_t n) {
    return n + n / 4 + 4;  // for what play adds under a canvas before it is counted again
}
}  // namespace

// The lists only: which canvas a place holds, and whether it is laid out, stay.
void UiSystem::SwapStorage(CanvasLayout& a, CanvasLayout& b) {
    a.batches.swap(b.batches);
    std::swap(a.used, b.used);
    a.inputSources.swap(b.inputSources);
    a.inputSizes.swap(b.inputSizes);
    a.inputs.swap(b.inputs);
}

UiSystem::CanvasLayout* UiSystem::KeptStorageOf(const Canvas* canvas) {
    if (!canvas) return nullptr;
    for (KeptLayout& k : kept_)
        if (k.canvas.get() == canvas) return &k.storage;
    return nullptr;
}

// Gives each top-level canvas the place of its index. With A and B in places 0 and 1 and A gone,
// B's buffers return to its kept entry and then go into place 0. layouts_ must already be at least
// as long as topLevel_.
void UiSystem::PlaceCanvases(size_t placesUsed) {
    // Every place hands its storage back first: a canvas moving up a place
    // would otherwise find its own still in the place below.
    for (size_t i = 0; i < placesUsed && i < layouts_.size(); ++i) {
        if (CanvasLayout* home = KeptStorageOf(layouts_[i].canvas)) SwapStorage(layouts_[i], *home);
        layouts_[i].canvas = nullptr;
    }
    for (size_t i = 0; i < topLevel_.size(); ++i) {
        CanvasLayout& place = layouts_[i];
        if (CanvasLayout* own = KeptStorageOf(topLevel_[i])) SwapStorage(place, *own);
        place.canvas = topLevel_[i];
        place.valid = false;
    }
}

void UiSystem::MakeRoom(Scene& scene) {
    const std::vector<Component*>& canvases = scene.ComponentsOfType<Canvas>();
    // Templates count here although the loop below skips them: UpdateLayout compares this number
    // with the size of the same list, and a smaller one would bring it back here every frame.
    canvasesCounted_ = canvases.size();
    // Places first hand their storage back, so that each canvas's is its own.
    for (size_t i = 0; i < layoutCount_ && i < layouts_.size(); ++i) {
        if (CanvasLayout* home = KeptStorageOf(layouts_[i].canvas)) SwapStorage(layouts_[i], *home);
        layouts_[i].valid = false;
    }
    std::erase_if(kept_, [](const KeptLayout& k) { return !k.canvas; });
    size_t allNodes = 0, allBatches = 0;
    uint32_t topSlot = 0;
    for (Component* c : canvases) {
        if (!c || c->object().isTemplate()) continue;
        auto* canvas = static_cast<Canvas*>(c);
        CanvasLayout* storage = KeptStorageOf(canvas);
        if (!storage) {
            kept_.push_back({canvas, {}});
            storage = &kept_.back().storage;
        }
        Room room;
        CountRoom(canvas->object(), room);
        allNodes += WithMargin(room.nodes);
        allBatches += WithMargin(room.canvases);
        topSlot = std::max(topSlot, room.topSlot);
        while (storage->batches.size() < room.canvases)
            storage->batches.push_back(std::make_unique<CanvasBatch>());
        // Batches are handed out in visiting order, so which canvas fills which batch can change.
        // Each one therefore gets room for the whole tree.
        for (auto& batch : storage->batches) {
            batch->nodes.reserve(WithMargin(room.nodes));
            batch->hierarchyKey.reserve(16);
        }
        storage->inputSources.reserve(WithMargin(room.spans));
        storage->inputSizes.reserve(WithMargin(room.spans));
        storage->inputs.reserve(WithMargin(room.bytes));
    }
    // Bring the storage back into the places it was taken from.
    for (size_t i = 0; i < layoutCount_ && i < layouts_.size(); ++i)
        if (CanvasLayout* own = KeptStorageOf(layouts_[i].canvas)) SwapStorage(layouts_[i], *own);
    if (layouts_.size() < kept_.size()) layouts_.resize(kept_.size());
    topLevel_.reserve(kept_.size());
    sorted_.reserve(allBatches);
    nodes_.reserve(allNodes);
    if (nodeIndex_.size() <= topSlot) nodeIndex_.resize(WithMargin(topSlot + 1), 0);
}

void UiSystem::UpdateLayout(Scene& scene, Vec2 screenSize) {
    lastLaidOut_ = 0;
    if (scene.ComponentsOfType<Canvas>().size() != canvasesCounted_) MakeRoom(scene);
    std::erase_if(canvases_, [](const Handle<Canvas>& h) { return !h; });
    topLevel_.clear();
    for (const Handle<Canvas>& h : canvases_) {
        Canvas* c = h.get();
        if (!c->isActiveAndEnabled()) continue;
        // Only a canvas that is itself enabled and active takes in those below it. Under one whose
        // component is off, a canvas counts as top-level and is laid out against the screen or its
        // own rectangle.
        bool nested = false;
        for (SceneObject* p = c->object().parent(); p && !nested; p = p->parent())
            if (Canvas* above = EnabledCanvasOn(*p); above && above->isActiveAndEnabled())
                nested = true;
        if (!nested) topLevel_.push_back(c);  // nested ones are laid out inside their parent
    }
    // TakeAllLayoutsDirty stays first: after a true operand it would be skipped and its mark left
    // for a later frame. Equal counts, checked last, keep the index in the loop below within
    // layouts_.
    bool all = scene.TakeAllLayoutsDirty() || canvasesChanged_ || screenSize.x != screenSize_.x ||
               screenSize.y != screenSize_.y || topLevel_.size() != layoutCount_;
    for (size_t i = 0; i < topLevel_.size() && !all; ++i) all = layouts_[i].canvas != topLevel_[i];
    canvasesChanged_ = false;
    screenSize_ = screenSize;
    // A canvas made since the count (one made as another went) is counted now.
    if (all)
        for (Canvas* c : topLevel_)
            if (!KeptStorageOf(c)) {
                MakeRoom(scene);
                break;
            }
    if (layouts_.size() < topLevel_.size()) layouts_.resize(topLevel_.size());
    // Going from three canvases to one, places 1 and 2 have storage to hand back as well, hence
    // the larger of the two counts.
    if (all) PlaceCanvases(std::max(layoutCount_, topLevel_.size()));
    layoutCount_ = topLevel_.size();
    for (size_t i = 0; i < layoutCount_; ++i) {
        CanvasLayout& layout = layouts_[i];
        const auto group = static_cast<uint32_t>(i + 1);
        const bool touched = scene.TakeLayoutDirty(group);
        // InputsUnchanged reads through stored addresses, so it comes last, reached only for a
        // valid layout whose group has no mark.
        if (!layout.valid || touched || !InputsUnchanged(layout)) {
            LayOutTree(layout, group);
            ++lastLaidOut_;
        }
    }
    // `all` matters when the last canvas has gone: nothing is laid out then, yet nodes_ still has
    // to be emptied.
    if (lastLaidOut_ > 0 || all) {
        CollectNodes(layouts_, nodes_);
        // Entries of objects no longer laid out stay; NodeOf checks the object.
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const uint32_t slot = nodes_[i].object->trackId().slot;
            if (slot >= nodeIndex_.size()) nodeIndex_.resize(slot + 1, 0);
            nodeIndex_[slot] = static_cast<uint32_t>(i + 1);
        }
    } else {
        VerifySkippedLayout(scene);
    }
    for (const UiNode& n : nodes_)
        if (n.button)
            if (Image* target = n.button->TintTarget()) target->tint = n.button->CurrentTint();
}

// Batches of all trees are sorted together, so a nested canvas is not tied to its parent's place:
// with sortOrder 5 it comes after an unrelated top-level canvas with 3. Inside a batch the order
// in which LayOut pushed the nodes stays.
void UiSystem::CollectNodes(std::vector<CanvasLayout>& layouts, std::vector<UiNode>& out) {
    sorted_.clear();
    for (size_t i = 0; i < layoutCount_ && i < layouts.size(); ++i)
        for (size_t b = 0; b < layouts[i].used; ++b) {
            CanvasBatch& batch = *layouts[i].batches[b];
            // Sibling indices shift as objects come and go, so the keys of
            // batches kept from earlier frames are taken again with the new ones.
            HierarchyKey(*batch.object, batch.hierarchyKey);
            sorted_.push_back(&batch);
        }
    // No two canvases share a hierarchy key, so the order is total and a plain
    // sort (which needs no scratch buffer, unlike a stable one) gives the same.
    std::sort(sorted_.begin(), sorted_.end(), [](const CanvasBatch* a, const CanvasBatch* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->hierarchyKey < b->hierarchyKey;
    });
    out.clear();
    for (const CanvasBatch* b : sorted_) out.insert(out.end(), b->nodes.begin(), b->nodes.end());
}

void UiSystem::VerifySkippedLayout(Scene& scene) {
#ifdef NDEBUG
    (void)scene;
#else
    // A layout skipped because nothing it reads changed must match a fresh one.
    (void)scene;
    std::vector<CanvasLayout> fresh(layoutCount_);
    for (size_t i = 0; i < layoutCount_; ++i) {
        fresh[i].canvas = layouts_[i].canvas;
        LayOutTree(fresh[i], static_cast<uint32_t>(i + 1));
    }
    std::vector<UiNode> nodes;
    CollectNodes(fresh, nodes);
    bool same = nodes.size() == nodes_.size();
    for (size_t i = 0; same && i < nodes.size(); ++i) same = SameNode(nodes[i], nodes_[i]);
    assert(same && "a change the UI layout reads went unnoticed");
#endif
}

void UiSystem::LayOutTree(CanvasLayout& layout, uint32_t group) {
    current_ = &layout;
    currentGroup_ = group;
    layout.used = 0;
    layout.inputs.clear();
    layout.inputSources.clear();
    layout.inputSizes.clear();
    // The canvas's ancestors order it among the other canvases.
    for (SceneObject* p = layout.canvas->object().parent(); p; p = p->parent())
        p->WatchForLayout(group, true);
    LayOutCanvas(*layout.canvas, nullptr);
    layout.valid = true;
    current_ = nullptr;
}

void UiSystem::LayOutCanvas(Canvas& canvas, const Frame* parentFrame) {
    Frame root;
    SceneObject& object = canvas.object();
    CanvasLayout& layout = *current_;
    // A canvas nested in this one may add to layout.batches while this one is still filling. Each
    // batch is a separate allocation, so `batch` and `nodes` stay valid when the vector grows.
    if (layout.used == layout.batches.size())
        layout.batches.push_back(std::make_unique<CanvasBatch>());
    CanvasBatch& batch = *layout.batches[layout.used++];
    Record(canvas);
    std::vector<UiNode>& nodes = batch.nodes;
    nodes.clear();
    if (parentFrame) {
        // A nested canvas sorts on its own but sits in its parent's layout.
        root = *parentFrame;
        // Scale and screen space come from the parent's frame; this canvas's own renderMode is not
        // used. canvasRoot is false, so its UiRect is placed like that of an ordinary child.
        root.canvas = &canvas;
        LayOut(object, root, false, nodes);
    } else {
        root.canvas = &canvas;
        root.screenSpace = canvas.renderMode == CanvasMode::ScreenSpace;
        root.scale = canvas.ScaleFor(screenSize_);
        if (root.screenSpace) {
            root.rect = {{0, 0}, screenSize_ * (1.0f / root.scale)};
        } else {
            const UiRect* r = object.GetComponent<UiRect>();
            if (r) Record(*r);
            // Anchors have no parent rectangle to refer to and are not read. Size 200 x 100 with
            // pivot (0.5, 0) at the origin covers x -100..100 and y 0..100; without a UiRect the
            // root is -50..50 both ways.
            Vec2 size = r ? r->size : Vec2{100, 100};
            Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};
            Vec2 min = (r ? r->anchoredPosition : Vec2{}) - Mul(size, pivot);
            root.rect = {min, min + size};
        }
        LayOut(object, root, true, nodes);
    }
    batch.sortOrder = canvas.sortOrder;
    batch.object = &object;
}

void UiSystem::LayOut(SceneObject& object, const Frame& parent, bool canvasRoot,
                      std::vector<UiNode>& out) {
    UiNode node;
    node.object = &object;
    node.canvas = parent.canvas;
    node.scale = parent.scale;
    node.screenSpace = parent.screenSpace;
    UiRect* rect = nullptr;
    CanvasGroup* group = nullptr;
    object.WatchForLayout(currentGroup_);
    for (const auto& c : object.components()) {
        Component* p = c.get();
        const EngineKind kind = p->engineKind();
        if (kind == EngineKind::UiRect) {
            rect = static_cast<UiRect*>(p);  // layout data: its enabled flag means nothing
            continue;
        }
        if (!p->enabled()) continue;
        switch (kind) {
            case EngineKind::CanvasGroup:
                group = static_cast<CanvasGroup*>(p);
                break;
            case EngineKind::Image:
                node.image = static_cast<Image*>(p);
                break;
            case EngineKind::Text:
                node.text = static_cast<Text*>(p);
                break;
            case EngineKind::Button:
                node.button = static_cast<Button*>(p);
                break;
            case EngineKind::Joystick:
                node.joystick = static_cast<Joystick*>(p);
                break;
            default:
                break;
        }
    }

    Frame f = parent;
    const Rect2& pr = parent.rect;
    Rect2 local = pr;
    if (canvasRoot) {
        // The canvas's own rectangle is the frame itself.
    } else if (rect) {
        // On one axis, with a parent of 0..400: anchors 0.5 and 0.5, size 100, pivot 0.5 and
        // offset 20 give lo = hi = 200, a pivot point of 220 and a rectangle of 170..270. Anchors
        // 0 and 1 with size -20 and no offset stretch instead: 380 wide, 10..390.
        Vec2 lo = pr.min + Mul(pr.size(), rect->anchorMin);
        Vec2 hi = pr.min + Mul(pr.size(), rect->anchorMax);
        Vec2 size = (hi - lo) + rect->size;
        Vec3 lp = object.localPosition();  // position tweens move UI elements too
        Vec2 pivotPoint =
            lo + Mul(hi - lo, rect->pivot) + rect->anchoredPosition + Vec2{lp.x, lp.y};
        local.min = pivotPoint - Mul(size, rect->pivot);
        local.max = local.min + size;
        Vec3 ls = object.localScale();
        Vec2 scale{ls.x, ls.y};
        // Scale about the pivot: p -> (p - pivot) * scale + pivot, then the parent's mapping.
        f.s = Mul(parent.s, scale);
        // For a rectangle of 170..270 with its pivot at 220, scale 2 and an unscaled parent, s is
        // 2 and o is 220 - 440 = -220, which maps the ends to 120 and 320: twice as wide about the
        // same 220.
        f.o = Mul(parent.s, pivotPoint - Mul(pivotPoint, scale)) + parent.o;
    } else if (node.joystick) {
        local.max.y = pr.min.y + pr.size().y * Clamp01(node.joystick->areaHeight);
    }
    // Halves whichever rectangle came out above: 0..600 becomes 0..300 or 300..600. It comes
    // before f.rect is set, so the joystick's children are laid out in the half too.
    if (node.joystick && node.joystick->side != 0) {
        const float middle = (local.min.x + local.max.x) * 0.5f;
        if (node.joystick->side == 1) local.max.x = middle;  // the left half only
        if (node.joystick->side == 2) local.min.x = middle;
    }
    f.rect = local;

    Vec2 a = Mul(local.min, f.s) + f.o;
    Vec2 b = Mul(local.max, f.s) + f.o;
    node.rect = {{std::min(a.x, b.x), std::min(a.y, b.y)},
                 {std::max(a.x, b.x), std::max(a.y, b.y)}};
    if (node.screenSpace) {
        // Canvas y rises from the bottom and screen y falls from the top, so max and min trade
        // places: on a screen 800 high at scale 2, y 10..60 becomes 680..780.
        float s = node.scale;
        node.screenRect = {{node.rect.min.x * s, screenSize_.y - node.rect.max.y * s},
                           {node.rect.max.x * s, screenSize_.y - node.rect.min.y * s}};
    }

    // Changes f, so the group acts on this node and is handed on to those below it. With 0.5 from
    // above, a group of 0.5 gives 0.25, or 0.5 if it ignores its parents.
    if (group) {
        if (group->ignoreParentGroups) {
            f.alpha = group->alpha;
            f.interactable = group->interactable;
            f.blocksRaycasts = group->blocksRaycasts;
        } else {
            f.alpha *= group->alpha;
            f.interactable = f.interactable && group->interactable;
            f.blocksRaycasts = f.blocksRaycasts && group->blocksRaycasts;
        }
    }
    node.alpha = Clamp01(f.alpha);
    node.interactable = f.interactable;
    node.blocksRaycasts = f.blocksRaycasts;
    if (rect) Record(*rect);
    if (group) Record(*group);
    if (node.joystick) Record(*node.joystick);
    // Pushed before its children, so they come later in the list and HitTest, going backwards,
    // tries them first.
    out.push_back(node);

    for (const auto& child : object.children()) {
        if (!child->activeInHierarchy()) continue;
        // A nested canvas writes into its own batch, not into `out`, but still gets f, so this
        // object's rectangle, scale and groups apply to it.
        if (Canvas* c = EnabledCanvasOn(*child)) {
            LayOutCanvas(*c, &f);
        } else {
            LayOut(*child, f, false, out);
        }
    }
}

// Old entries stay in the table, so an index may lie past the end of nodes_ or now belong to
// another object; the range and object tests turn both into null. Indices are stored plus one, so
// 0 means no node.
const UiNode* UiSystem::NodeOf(const SceneObject& object) const {
    const uint32_t slot = object.trackId().slot;
    if (slot >= nodeIndex_.size()) return nullptr;
    const uint32_t index = nodeIndex_[slot];
    if (index == 0 || index > nodes_.size() || nodes_[index - 1].object != &object) return nullptr;
    return &nodes_[index - 1];
}

// Goes from the last node back, so what comes last in drawing order is found first. interactable
// is not tested: a button that is not interactable still catches the press, and nothing under it
// gets it.
const UiNode* UiSystem::HitTest(Vec2 screenPosition) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const UiNode& n = *it;
        if (!n.screenSpace || !n.blocksRaycasts || n.alpha <= 0.001f) continue;
        if (CatchesPresses(n) && n.screenRect.Contains(screenPosition)) return &n;
    }
    return nullptr;
}

// Climbs from the node hit, so a press on a label finds the button above it. The climb ends with
// the object of the node's own canvas, which is still looked at. Null means nothing was hit or
// that what was hit belongs to no enabled control.
Component* UiSystem::PointerTargetAt(Vec2 screenPosition) const {
    const UiNode* hit = HitTest(screenPosition);
    if (!hit) return nullptr;
    const SceneObject* canvasObject = hit->canvas ? &hit->canvas->object() : nullptr;
    for (SceneObject* o = hit->object; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!c->enabled()) continue;
            const EngineKind kind = c->engineKind();
            if (kind == EngineKind::Button || kind == EngineKind::Joystick) return c.get();
        }
        if (o == canvasObject) break;
    }
    return nullptr;
}

// Undoes the mapping of screenRect: 800 high at scale 2, the screen point (100, 700) is (50, 50)
// on the canvas.
Vec2 UiSystem::ScreenToCanvas(const UiNode& node, Vec2 p) const {
    float s = node.scale > 0 ? node.scale : 1;
    return {p.x / s, (screenSize_.y - p.y) / s};
}

// Can be called with no drag on; then it only clears the drag axes. PlaceJoystickParts comes after
// the joystick's own EndDrag, because it goes by dragging().
void UiSystem::EndDrag(Input& input) {
    if (Joystick* j = dragged_.get()) {
        j->EndDrag();
        PlaceJoystickParts(*j);
    }
    dragged_.reset();
    input.SetDragAxes({}, false);
}

void UiSystem::PlaceJoystickParts(Joystick& joystick) {
    SceneObject* background = joystick.background.get();
    // A background that is the joystick itself or holds it is left alone: hiding it would
    // deactivate the joystick along with it, and no press could start a drag.
    if (!background || &joystick.object() == background ||
        joystick.object().IsDescendantOf(background))
        return;
    if (joystick.hideBackgroundWhenIdle && background->activeSelf() != joystick.dragging())
        background->SetActive(joystick.dragging());
    if (!joystick.dragging()) {
        if (SceneObject* h = joystick.handle.get())
            if (auto* hr = h->GetComponent<UiRect>()) hr->anchoredPosition = {};
        return;
    }
    // Put the background's pivot on the base. Its parent's rectangle is in
    // canvas units; the joystick's parts are not expected to be scaled.
    auto* br = background->GetComponent<UiRect>();
    // Reads the parent's node rather than the background's, since a background switched on just
    // above has no node until the next layout.
    const UiNode* parentNode = background->parent() ? NodeOf(*background->parent()) : nullptr;
    if (br && parentNode) {
        const Rect2& pr = parentNode->rect;
        Vec2 lo = pr.min + Mul(pr.size(), br->anchorMin);
        Vec2 hi = pr.min + Mul(pr.size(), br->anchorMax);
        br->anchoredPosition = joystick.basePosition() - (lo + Mul(hi - lo, br->pivot));
    }
    if (SceneObject* h = joystick.handle.get())
        if (auto* hr = h->GetComponent<UiRect>()) hr->anchoredPosition = joystick.handleOffset();
}

void UiSystem::ProcessInput(Input& input, Scene& scene) {
    UpdateLayout(scene, input.screenSize());
    for (const UiNode& n : nodes_)
        if (n.joystick) {
            input.SetDeadZone(n.joystick->deadZone);
            break;
        }

    Joystick* dragged = dragged_.get();
    // dragging() is tested as well because a joystick switched off and on again between frames is
    // active here, though OnDisable ended its drag.
    if (dragged &&
        (!dragged->isActiveAndEnabled() || !dragged->dragging() || !NodeOf(dragged->object())))
        EndDrag(input);

    const Vec2 pointer = input.pointerPosition();
    if (input.pointerPressedThisFrame()) {
        Component* target = PointerTargetAt(pointer);
        const EngineKind kind = target ? target->engineKind() : EngineKind::Other;
        if (kind == EngineKind::Button) {
            auto* b = static_cast<Button*>(target);
            if (b->Press()) pressed_ = b;
        } else if (kind == EngineKind::Joystick) {
            auto* j = static_cast<Joystick*>(target);
            const UiNode* n = NodeOf(j->object());
            if (n && n->interactable && j->isActiveAndEnabled()) {
                EndDrag(input);
                j->BeginDrag(ScreenToCanvas(*n, pointer), n->rect);
                dragged_ = j;
            }
        }
    }

    // Also runs in the frame of the press. A floating base lies under the pointer then and gives
    // (0, 0); a fixed one can deflect at once.
    if (Joystick* j = dragged_.get(); j && input.pointerDown()) {
        if (const UiNode* n = NodeOf(j->object())) {
            Vec2 raw = j->UpdateDrag(ScreenToCanvas(*n, pointer));
            input.SetDragAxes(raw, true);
        }
    }

    if (input.pointerReleasedThisFrame()) {
        // Presses are handled earlier in this method, so a tap that begins and ends within one
        // frame can still click. If the pointer has left the button, it gets Release without
        // Click.
        if (Button* b = pressed_.get()) {
            pressed_.reset();
            b->Release();
            // Nothing is destroyed before the frame ends, so the layout still holds.
            if (PointerTargetAt(pointer) == b) b->Click();
        }
        EndDrag(input);
    }

    // Idle joysticks are placed too, which hides the backgrounds of those that ask for it. The
    // changes made here reach the rectangles at the next UpdateLayout.
    for (const UiNode& n : nodes_) {
        if (n.joystick) PlaceJoystickParts(*n.joystick);
        if (n.button)  // this frame's press shows at once
            if (Image* target = n.button->TintTarget()) target->tint = n.button->CurrentTint();
    }
}

}  // namespace tt
