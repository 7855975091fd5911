/*
 * Writes a picture name and a number into two UI elements, skipping either one whose handle is
 * empty.
 */
#include "carrying/price_box.h"

#include <string>

#include "platform/ui/ui_elements.h"

namespace tt {

void PriceBox::SetUpPricebox(const std::string& sprite, int price) {
    if (iconImg) iconImg->picture = sprite;
    if (priceTxt) priceTxt->text = std::to_string(price);
}

void PriceBox::Reflect(FieldVisitor& v) {
    Field(v, "iconImg", iconImg);
    Field(v, "priceTxt", priceTxt);
}

}  // namespace tt
