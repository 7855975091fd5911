// The user's data directory: where the game keeps its save file and its event
// logs. THUMBTOWN_DATA_DIR overrides it; otherwise $XDG_DATA_HOME/thumbtown,
// or ~/.local/share/thumbtown.
#pragma once

#include <string>
#include <string_view>

namespace tt {

std::string DataDirectory();  // the path; does not create it
bool EnsureDataDirectory(
    std::string* error = nullptr);  // creates it and its parents; false with why
std::string DataFilePath(
    std::string_view fileName);  // a file in it; creates the directory on demand

}  // namespace tt
