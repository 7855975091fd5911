#include "platform/ui/ui.h"

#include <algorithm>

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
    for (auto& h : canvases_)
        if (h.get() == canvas) return;
    canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Handle<Canvas>& h) { return !h || h.get() == canvas; });
}

void UiSystem::UpdateLayout(Scene& scene, Vec2 screenSize) {
    (void)scene;  // canvases announce themselves; the scene is walked from them
    screenSize_ = screenSize;
    std::erase_if(canvases_, [](const Handle<Canvas>& h) { return !h; });
    // Last frame's batches keep their storage for this frame's: laying out
    // every frame allocates nothing once the screen has been seen.
    for (CanvasBatch& b : batches_) spareBatches_.push_back(std::move(b));
    batches_.clear();
    for (const Handle<Canvas>& h : canvases_) {
        Canvas* c = h.get();
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        for (SceneObject* p = c->object().parent(); p && !nested; p = p->parent())
            if (Canvas* above = EnabledCanvasOn(*p); above && above->isActiveAndEnabled())
                nested = true;
        if (!nested) LayOutCanvas(*c, nullptr);  // nested ones are laid out inside their parent
    }
    // No two canvases share a hierarchy key, so the order is total and a plain
    // sort (which needs no scratch buffer, unlike a stable one) gives the same.
    std::sort(batches_.begin(), batches_.end(), [](const CanvasBatch& a, const CanvasBatch& b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.hierarchyKey < b.hierarchyKey;
    });
    nodes_.clear();
    // Entries of objects no longer laid out stay; NodeOf checks the object.
    for (CanvasBatch& b : batches_)
        for (UiNode& n : b.nodes) {
            nodeIndex_[n.object->trackId().slot] = nodes_.size();
            nodes_.push_back(n);
        }
}

void UiSystem::LayOutCanvas(Canvas& canvas, const Frame* parentFrame) {
    Frame root;
    SceneObject& object = canvas.object();
    CanvasBatch batch;
    if (!spareBatches_.empty()) {
        batch = std::move(spareBatches_.back());
        spareBatches_.pop_back();
    }
    std::vector<UiNode>& nodes = batch.nodes;
    nodes.clear();
    if (parentFrame) {
        // A nested canvas sorts on its own but sits in its parent's layout.
        root = *parentFrame;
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
            Vec2 size = r ? r->size : Vec2{100, 100};
            Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};
            Vec2 min = (r ? r->anchoredPosition : Vec2{}) - Mul(size, pivot);
            root.rect = {min, min + size};
        }
        LayOut(object, root, true, nodes);
    }
    batch.sortOrder = canvas.sortOrder;
    HierarchyKey(object, batch.hierarchyKey);
    batches_.push_back(std::move(batch));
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
        f.o = Mul(parent.s, pivotPoint - Mul(pivotPoint, scale)) + parent.o;
    } else if (node.joystick) {
        local.max.y = pr.min.y + pr.size().y * Clamp01(node.joystick->areaHeight);
    }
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
        float s = node.scale;
        node.screenRect = {{node.rect.min.x * s, screenSize_.y - node.rect.max.y * s},
                           {node.rect.max.x * s, screenSize_.y - node.rect.min.y * s}};
    }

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
    if (node.button)
        if (Image* target = node.button->TintTarget()) target->tint = node.button->CurrentTint();
    out.push_back(node);

    for (const auto& child : object.children()) {
        if (!child->activeInHierarchy()) continue;
        if (Canvas* c = EnabledCanvasOn(*child)) {
            LayOutCanvas(*c, &f);
        } else {
            LayOut(*child, f, false, out);
        }
    }
}

const UiNode* UiSystem::NodeOf(const SceneObject& object) const {
    auto it = nodeIndex_.find(object.trackId().slot);
    if (it == nodeIndex_.end() || it->second >= nodes_.size() ||
        nodes_[it->second].object != &object)
        return nullptr;
    return &nodes_[it->second];
}

const UiNode* UiSystem::HitTest(Vec2 screenPosition) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const UiNode& n = *it;
        if (!n.screenSpace || !n.blocksRaycasts || n.alpha <= 0.001f) continue;
        if (CatchesPresses(n) && n.screenRect.Contains(screenPosition)) return &n;
    }
    return nullptr;
}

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

Vec2 UiSystem::ScreenToCanvas(const UiNode& node, Vec2 p) const {
    float s = node.scale > 0 ? node.scale : 1;
    return {p.x / s, (screenSize_.y - p.y) / s};
}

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

    if (Joystick* j = dragged_.get(); j && input.pointerDown()) {
        if (const UiNode* n = NodeOf(j->object())) {
            Vec2 raw = j->UpdateDrag(ScreenToCanvas(*n, pointer));
            input.SetDragAxes(raw, true);
        }
    }

    if (input.pointerReleasedThisFrame()) {
        if (Button* b = pressed_.get()) {
            pressed_.reset();
            b->Release();
            // Nothing is destroyed before the frame ends, so the layout still holds.
            if (PointerTargetAt(pointer) == b) b->Click();
        }
        EndDrag(input);
    }

    for (const UiNode& n : nodes_) {
        if (n.joystick) PlaceJoystickParts(*n.joystick);
        if (n.button)  // this frame's press shows at once
            if (Image* target = n.button->TintTarget()) target->tint = n.button->CurrentTint();
    }
}

}  // namespace tt
