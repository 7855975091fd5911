// Saves kept as text: the dump of a save file's entries table (sqlite3 .dump),
// loaded into a test's store before the level starts.
#pragma once

#include <fstream>
#include <regex>
#include <string>

#include "platform/store/store.h"

namespace tt::testsupport {

// Fills `store` from the dump's INSERT lines; answers how many rows it read.
inline int LoadSaveDump(const std::string& path, KeyValueStore& store) {
    std::ifstream in(path);
    const std::regex row(R"(INSERT INTO entries VALUES\('([^']*)','(int|float|text)',(.*)\);)");
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        const std::string key = m[1], kind = m[2], value = m[3];
        if (kind == "int") store.SetInt(key, std::stoi(value));
        if (kind == "float") store.SetFloat(key, std::stof(value));
        if (kind == "text") store.SetString(key, value.substr(1, value.size() - 2));
        ++rows;
    }
    return rows;
}

}  // namespace tt::testsupport
