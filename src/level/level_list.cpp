/*
 * Reads a list of level files and turns it into a callback that loads one by index. LoadLevelList
 * reads the file and lets ReadList check and resolve the entries; a DataError from there ends up
 * in the list's error text. MakeLevelLoader moves the list into the callback, which logs that
 * stored error when it is asked for a level.
 */
#include "level/level_list.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "level/data_error.h"
#include "level/level_loader.h"
#include "platform/base/log.h"

namespace tt {

namespace {

using leveldata::Append;
using leveldata::DataError;
using leveldata::Describe;
using leveldata::Fail;
using leveldata::json;

void ReadList(const std::string& text, LevelList& list) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // Cuts the library's bracketed exception prefix, keeping the text from "parse error " on;
        // if that phrase is absent the whole message stays.
        std::string what = e.what();
        size_t at = what.find("parse error ");
        Fail("", at == std::string::npos ? what : what.substr(at));
    }
    if (!doc.is_object())
        Fail("", "expected {\"levels\": [\"file.json\", ...]}, got " + Describe(doc));
    leveldata::CheckKeys(doc, "", {"levels"}, "a level list");
    auto levels = doc.find("levels");
    if (levels == doc.end()) Fail("", "a level list needs \"levels\": [\"file.json\", ...]");
    if (!levels->is_array() || levels->empty())
        Fail("/levels", "expected a non-empty array of level files, got " + Describe(*levels));
    // For a list at levels/levels.json, the entry "a/../game.json" becomes levels/game.json.
    const std::filesystem::path folder = std::filesystem::path(list.path).parent_path();
    for (size_t i = 0; i < levels->size(); ++i) {
        const std::string p = Append("/levels", i);
        const json& entry = (*levels)[i];
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
            Fail(p, "expected a level file name, got " + Describe(entry));
        std::string file = (folder / entry.get<std::string>()).lexically_normal().string();
        // The error_code overload reports a failed lookup as false instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            Fail(p, "no level file " + leveldata::Quote(file));
        list.files.push_back(std::move(file));
    }
}

}  // namespace

LevelList LoadLevelList(const std::string& path) {
    LevelList list;
    list.path = path;
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, ec) || !in) {
        list.error = path + ": no such level list";
        return list;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        ReadList(text.str(), list);
        list.ok = true;
    } catch (const DataError& e) {
        // Entries before the bad one were already added; dropping them keeps a failed list empty.
        list.files.clear();
        list.error = path + ": " + leveldata::PointerOrRoot(e.pointer) + ": " + e.message;
    }
    return list;
}

Engine::LevelLoader MakeLevelLoader(LevelList list) {
    return [list = std::move(list)](Engine& engine, int index) {
        if (!list.ok) {
            log::Error(list.error);
            return false;
        }
        // With two files, 0 and 1 go on to load, while -1 and 2 are logged and refused.
        if (index < 0 || static_cast<size_t>(index) >= list.files.size()) {
            log::Error(list.path + ": there is no level " + std::to_string(index) +
                       " (the list has " + std::to_string(list.files.size()) + ")");
            return false;
        }
        LevelLoadResult result = LoadLevelFile(engine, list.files[static_cast<size_t>(index)]);
        if (!result.ok) log::Error(result.error);
        return result.ok;
    };
}

}  // namespace tt
