#include "sites/sites_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterSitesComponents() {}

}  // namespace tt
