#include "platform/base/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tt {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

// mkdir -p; the directories it makes are private to the user, as user data should be.
bool MakeDirectories(const std::string& path, std::string* error) {
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        partial = path.substr(0, next);
        pos = next + 1;
        if (partial.empty()) continue;
        struct stat st {};
        if (stat(partial.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            if (error) *error = partial + " exists and is not a directory";
            return false;
        }
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = "cannot create " + partial + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string DataDirectory() {
    std::string overridden = Env("THUMBTOWN_DATA_DIR");
    if (!overridden.empty()) return overridden;
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg + "/thumbtown";
    std::string home = HomeDirectory();
    if (!home.empty()) return home + "/.local/share/thumbtown";
    return "thumbtown-data";
}

bool EnsureDataDirectory(std::string* error) {
    return MakeDirectories(DataDirectory(), error);
}

std::string DataFilePath(std::string_view fileName) {
    // A directory that cannot be made shows up as an error when the file is opened.
    EnsureDataDirectory();
    return DataDirectory() + "/" + std::string(fileName);
}

}  // namespace tt
