// One HUD counter: a box with a number in it. Its object is shown and hidden
// as a whole; the number is a text label somewhere inside it.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class MaterialHudBox : public ComponentOf<MaterialHudBox> {
public:
    TT_COMPONENT(MaterialHudBox);

    Handle<Text> countTxt;  // the label that shows the count; punched when it changes

    void Reflect(FieldVisitor& v) override { Field(v, "countTxt", countTxt); }
};

}  // namespace tt
