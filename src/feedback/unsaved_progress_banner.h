// A small lasting banner while progress does not reach the save file: it says
// why, for as long as it holds, from the first frame of every start. When the
// save file is damaged or belongs to another program it offers a new save;
// the old file is kept aside and what can still be read from it is carried
// over, and the level starts again on the new save.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class UnsavedProgressBanner : public ComponentOf<UnsavedProgressBanner> {
public:
    TT_COMPONENT(UnsavedProgressBanner);

    Handle<SceneObject> bannerObj;   // shown while progress is not saved
    Handle<Text> messageTxt;         // why
    Handle<SceneObject> newSaveBtn;  // shown when a new save can replace the file

    void Start() override;
    void Update() override;
    void OnClickStartNewSave();
    void Reflect(FieldVisitor& v) override;

private:
    void Refresh();

    std::string shownReason_;  // what the banner says now; empty while hidden
    std::string failure_;      // why the last new save could not be started
    bool offered_ = false;
};

}  // namespace tt
