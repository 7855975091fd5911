#include "core/core_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterCoreComponents() {}

}  // namespace tt
