#include "feedback/unsaved_progress_banner.h"

#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"

namespace tt {

void UnsavedProgressBanner::Reflect(FieldVisitor& v) {
    Field(v, "bannerObj", bannerObj);
    Field(v, "messageTxt", messageTxt);
    Field(v, "newSaveBtn", newSaveBtn);
}

void UnsavedProgressBanner::Start() {
    shownReason_.clear();
    offered_ = false;
    if (SceneObject* banner = bannerObj.get()) banner->SetActive(false);
    Refresh();
}

// A disk can fill, or free up, at any moment of play.
void UnsavedProgressBanner::Update() {
    Refresh();
}

void UnsavedProgressBanner::Refresh() {
    const KeyValueStore& store = engine().store();
    const std::string reason = store.NotSavingReason();
    const bool offer = store.CanStartNewSave();
    if (reason == shownReason_ && offer == offered_) return;
    shownReason_ = reason;
    offered_ = offer;
    if (reason.empty()) failure_.clear();
    if (SceneObject* banner = bannerObj.get()) banner->SetActive(!reason.empty());
    if (SceneObject* button = newSaveBtn.get()) button->SetActive(offer);
    if (Text* text = messageTxt.get()) {
        std::string message = "Progress is not being saved:\n" + reason + ".";
        if (!failure_.empty()) message += "\nA new save could not be started: " + failure_ + ".";
        text->SetText(reason.empty() ? std::string() : message);
    }
}

void UnsavedProgressBanner::OnClickStartNewSave() {
    Engine& e = engine();
    failure_ = e.store().StartNewSave();
    if (!failure_.empty()) {
        log::Warning("[SAVE] - A new save could not be started: " + failure_);
        shownReason_.clear();  // show the failure
        Refresh();
        return;
    }
    // Every component reads its saved values at its start: start the level
    // again so that the game shows what was carried over into the new save.
    if (e.currentLevel() >= 0) e.LoadLevel(e.currentLevel());
    Refresh();
}

}  // namespace tt
