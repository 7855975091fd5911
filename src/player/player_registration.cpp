#include "player/player_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterPlayerComponents() {}

}  // namespace tt
