#include "houses/houses_registration.h"

#include "platform/scene/type_registration.h"

namespace tt {

void RegisterHousesComponents() {}

}  // namespace tt
