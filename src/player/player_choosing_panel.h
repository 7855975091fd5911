// The choice screen's panel: shown by the level data, leaves with its
// "Leave" animation, whose end event deactivates it.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Animator;
class PlayerChooser;

class PlayerChoosingPanel : public ComponentOf<PlayerChoosingPanel> {
public:
    TT_COMPONENT(PlayerChoosingPanel);

    Handle<PlayerChooser> playerChooser;   // the chooser the buttons report to
    Handle<Animator> designPanelAnimator;  // trigger "Leave" plays the exit
    Handle<SceneObject> tutorialHandObj;   // pointing-hand hint, hidden when the panel closes

    void ShowDesignPanel();          // activates the panel
    void HideDesignPanel();          // plays "Leave"; without an animator, closes at once
    void HideDesignPanel_OnEvent();  // the end of "Leave": hand hint away, panel off

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
