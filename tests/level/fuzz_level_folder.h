// The folder a fuzzed level lives in, shared by the level loader's fuzz target
// and the test that replays its findings, so that a finding loads the same
// way in both. A level's "parts" are read from its folder; this one is private
// to the process and holds copies of the part files the seeds name (the
// level fixtures' and the fuzz seeds'), so that a mutated part list reaches
// only those, never the folder the fuzzer or the test runs in. The game's own
// parts are left out: the whole game level loads a few hundred times slower
// than a fixture, and its mutants would take most of a short fuzzing run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tt::leveltest {

class FuzzLevelFolder {
public:
    static constexpr const char* kFileName = "fuzz.json";

    FuzzLevelFolder() {
        const std::filesystem::path source = THUMBTOWN_SOURCE_DIR;
        // One folder per process: the fuzzer's fork mode runs several at once.
        folder_ = std::filesystem::temp_directory_path() /
                  ("thumbtown-fuzz-" + std::to_string(::getpid()));
        Remove();
        Copy(source / "tests/level/fixtures/parts", folder_ / "parts");
        Copy(source / "fuzz/seeds/parts", folder_ / "parts");
    }
    ~FuzzLevelFolder() { Remove(); }
    FuzzLevelFolder(const FuzzLevelFolder&) = delete;
    FuzzLevelFolder& operator=(const FuzzLevelFolder&) = delete;

    // The name to load the level text under: fuzz.json inside the folder.
    std::string levelPath() const { return (folder_ / kFileName).string(); }

    // "<file>: <place>: <what>", the file being the level or one of its parts,
    // the place a JSON path, a line (and column), or the file as a whole.
    bool NamesThePlace(const std::string& error) const {
        const std::string prefix = folder_.string() + "/";
        if (error.rfind(prefix, 0) != 0) return false;
        const std::string_view inside = std::string_view(error).substr(prefix.size());
        const size_t colon = inside.find(": ");
        if (colon == std::string_view::npos) return false;
        const std::string file(inside.substr(0, colon));
        std::error_code ec;
        if (file != kFileName && !std::filesystem::is_regular_file(folder_ / file, ec))
            return false;
        const std::string_view rest = inside.substr(colon + 2);
        const bool placed =
            rest.starts_with("/") || rest.starts_with("line ") || rest.starts_with("the file ");
        const size_t next = rest.find(": ");
        return placed && next != std::string_view::npos && next + 2 < rest.size();
    }

private:
    static void Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::error_code ec;
        std::filesystem::create_directories(to, ec);
        for (const auto& e : std::filesystem::directory_iterator(from, ec))
            if (e.is_regular_file() && e.path().extension() == ".json")
                std::filesystem::copy_file(e.path(), to / e.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing, ec);
    }
    void Remove() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::filesystem::path folder_;
};

}  // namespace tt::leveltest
