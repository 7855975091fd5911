// For benchmarks that write files: a fresh folder under the system's temporary
// one, removed with everything in it when the benchmark ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tt::bench {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tt-bench-XXXXXX").string();
        made_ = mkdtemp(pattern.data()) != nullptr;
        path = pattern;  // when not made, a folder that is not there: files in it fail to open
    }
    ~TempDir() {
        std::error_code ec;
        if (made_) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

private:
    bool made_ = false;
};

}  // namespace tt::bench
