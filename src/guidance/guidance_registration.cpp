#include "guidance/guidance_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterGuidanceComponents() {}

}  // namespace tt
