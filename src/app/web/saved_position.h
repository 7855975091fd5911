// Where the character stands, kept by the browser build so that a reload
// resumes on the spot. The game itself never saves it; the page does, under
// "Player Position" (one float a component, through the key table's check).
#pragma once

#include <optional>

#include "platform/base/math.h"

namespace tt {
class KeyValueStore;
}

namespace tt::web {

inline constexpr const char* kPositionKey = "Player Position";

// The saved spot, or none when there is nothing to go back to: no spot saved
// yet, or one that is only partly there or damaged. A damaged component is
// warned about by the key table's check; either way `start` is then saved in
// place of the whole spot, so that its three components agree again.
std::optional<Vec3> LoadSavedPosition(KeyValueStore& store, Vec3 start);
void SavePosition(Vec3 at);

}  // namespace tt::web
