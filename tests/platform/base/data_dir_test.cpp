/*
 * Checks how the data directory is chosen from the environment and that asking for the default
 * save path creates the missing folders. ScopedEnv changes the real process environment for one
 * block and puts it back afterwards, so a case does not leak into the next. The second test works
 * under its own temporary root, first with a free path and then with a file blocking it, and
 * deletes the root at the end.
 */
#include "platform/base/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/store/sqlite_store.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set at all, which is kept apart from set to "": the
    // destructor unsets it in the first case and restores "" in the second.
    std::optional<std::string> old_;
};

TEST(DataDirectory, follows_the_override_then_xdg_data_home_then_home) {
    struct Case {
        const char* overrideDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A relative XDG path is passed over in favour of HOME, and empty strings count as not set.
    const Case cases[] = {
        {"/games/tt", "/xdg", "/home/p", "/games/tt"},
        {nullptr, "/xdg", "/home/p", "/xdg/thumbtown"},
        {nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/thumbtown"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/thumbtown"},
        {"", "", "/home/p", "/home/p/.local/share/thumbtown"},
    };
    for (const Case& c : cases) {
        // Setting all three for each row keeps the values of the machine running the test out of
        // the result.
        ScopedEnv o("THUMBTOWN_DATA_DIR", c.overrideDir), x("XDG_DATA_HOME", c.xdg),
            h("HOME", c.home);
        EXPECT_EQ(DataDirectory(), c.expected);
    }
}

TEST(DataDirectory, the_default_save_is_created_with_its_folders_on_demand) {
    std::string pattern = (fs::temp_directory_path() / "tt-data-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable string rather than a literal.
    const fs::path root = mkdtemp(pattern.data());
    const std::string dir = (root / "a/b/thumbtown").string();
    {
        ScopedEnv o("THUMBTOWN_DATA_DIR", dir.c_str());
        EXPECT_FALSE(fs::exists(dir));
        const std::string save = DefaultSavePath();
        EXPECT_EQ(save, dir + "/save.sqlite");
        EXPECT_TRUE(fs::is_directory(dir));
        StoreOpenResult r = OpenSqliteStore(save);
        EXPECT_EQ(r.error, "");
        r.store->SetInt("moneyCount", 1);
    }
    EXPECT_TRUE(fs::exists(dir + "/save.sqlite"));
    // A file where the folder should be is reported, not crashed on.
    fs::remove_all(root / "a");
    fs::create_directories(root / "a");
    std::ofstream((root / "a/b").string()) << "x";
    {
        ScopedEnv o("THUMBTOWN_DATA_DIR", dir.c_str());
        std::string why;
        EXPECT_FALSE(EnsureDataDirectory(&why));
        // The message names a/b, the parent that blocks the way, and not the full a/b/thumbtown
        // path.
        EXPECT_EQ(why, (root / "a/b").string() + " exists and is not a directory");
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace tt
