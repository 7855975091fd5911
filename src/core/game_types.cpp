#include "core/game_types.h"

namespace tt {

void RegisterGameTypes() {}

}  // namespace tt
