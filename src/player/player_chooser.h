// The character choice: at the first start the choice screen is shown and the
// HUD hidden until a character is picked; the pick is saved and restored at
// every later start. Resource producers wait for characterChosen. Others reach
// it through PlayerChooser::instance.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class PlayerChooser : public ComponentOf<PlayerChooser> {
public:
    TT_COMPONENT(PlayerChooser);

    static inline Handle<PlayerChooser> instance;  // set in Awake

    bool characterChosen = false;                // saved as "Character Chosen"
    int characterIndex = 0;                      // index into players; saved as "Character Index"
    Handle<SceneObject> characterChoosingPanel;  // the choice screen
    std::vector<Handle<SceneObject>> players;    // one look per selectable character

    void Awake() override;
    void Start() override;  // restores the choice
    void OnDestroy() override;

    // Shows players[index]; an index outside the list shows nothing and
    // warns. Returns the shown object, or null.
    SceneObject* ShowPlayer(int index);
    void SetHudShown(bool shown);  // the in-game panel's object, when there is one

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
