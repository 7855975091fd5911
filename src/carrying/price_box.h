// One entry of a price display: an icon and a number.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Image;
class Text;

class PriceBox : public ComponentOf<PriceBox> {
public:
    TT_COMPONENT(PriceBox);

    Handle<Image> iconImg;
    Handle<Text> priceTxt;

    // Shows `sprite` in the icon and `price` as a plain decimal number, with
    // no grouping and no suffix (1500 reads "1500").
    void SetUpPricebox(const std::string& sprite, int price);

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
