/*
 * Keeps the object joined as a moving body just while enabled.
 */
#include "platform/physics/body.h"

namespace tt {

void Body::OnEnable() {
    link_.Join(*this);
}
void Body::OnDisable() {
    link_.Leave();
}

}  // namespace tt
