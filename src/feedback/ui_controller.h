// The game level's UI holder: every start in the level reaches the HUD
// through UIController::instance->inGamePanel. It also hides the drag hint at
// the player's next touch.
#pragma once

#include <utility>

#include "core/ledger_display.h"
#include "feedback/in_game_panel.h"
#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class UIController : public ComponentOf<UIController>, public LedgerDisplay {
public:
    TT_COMPONENT(UIController);

    static inline Handle<UIController> instance;  // set in Awake

    Handle<InGamePanel> inGamePanel;  // the HUD

    void Awake() override;
    void Start() override;  // the upgrade panel's buttons made, hidden
    // The HUD's pause button asks; the front end takes the request and opens its menu.
    void RequestPause() { pauseRequested_ = true; }
    bool TakePauseRequest() { return std::exchange(pauseRequested_, false); }
    // The ledger's amounts, passed on to the HUD.
    void UpdateMoneyCountTxt(int value) override;
    void UpdateResourceCountTxt(int value, int resourceIndex) override;
    void OnDestroy() override;
    void Update() override;  // a touch while the drag hint shows hides it
    void Reflect(FieldVisitor& v) override { Field(v, "inGamePanel", inGamePanel); }

private:
    bool pauseRequested_ = false;
};

}  // namespace tt
