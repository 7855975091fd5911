// A component that action lists can call: every Note(text) is recorded in
// order, so a test reads which lists ran and in what order.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registration.h"

namespace tt {

class ActionProbe : public ComponentOf<ActionProbe> {
public:
    TT_COMPONENT(ActionProbe);
    static std::vector<std::string>& notes() {
        static std::vector<std::string> n;
        return n;
    }
    void Note(std::string what) { notes().push_back(std::move(what)); }

    static void Register() {
        static bool done = false;
        if (done) return;
        done = true;
        AddOperation(RegisterComponentType<ActionProbe>(), "Note", &ActionProbe::Note);
    }
    // An action list that notes `what` on `probe`.
    static ActionList NoteList(SceneObject* probe, const std::string& what) {
        ActionList list;
        list.calls.push_back({probe, "ActionProbe", "Note", {what}});
        return list;
    }
};

}  // namespace tt
