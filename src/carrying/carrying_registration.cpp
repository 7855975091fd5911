#include "carrying/carrying_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterCarryingComponents() {}

}  // namespace tt
