// Values saved in one group reach the save file together or not at all, even
// when the game is killed between them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

struct TempSave {
    fs::path dir;
    TempSave() {
        std::string pattern = (fs::temp_directory_path() / "tt-group-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~TempSave() { fs::remove_all(dir); }
    std::string file() const { return (dir / "save.sqlite").string(); }
};

// Runs `body` with the save open in a child process, kills the child once it
// has written one int to the pipe, and waits for it.
template <class F>
void KillAfterSignal(const std::string& file, F body) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        StoreOpenResult r = OpenSqliteStore(file);
        if (!r.error.empty()) _exit(3);
        body(*r.store, fds[1]);
        _exit(0);
    }
    close(fds[1]);
    int32_t signal = 0;
    ASSERT_EQ(read(fds[0], &signal, sizeof signal), static_cast<ssize_t>(sizeof signal));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
}

void Signal(int fd) {
    const int32_t one = 1;
    if (write(fd, &one, sizeof one) != sizeof one) _exit(4);
}

TEST(StoreGroup, a_game_killed_inside_a_group_keeps_none_of_its_values) {
    TempSave save;
    {
        StoreOpenResult r = OpenSqliteStore(save.file());
        ASSERT_EQ(r.error, "");
        r.store->SetInt("moneyCount", 10);
        r.store->SetInt("Pile", 400);
    }
    KillAfterSignal(save.file(), [](KeyValueStore& store, int fd) {
        store.BeginGroup();
        store.SetInt("moneyCount", 410);
        store.SetInt("Pile", 0);
        Signal(fd);
        pause();  // killed before the group ends
    });
    StoreOpenResult r = OpenSqliteStore(save.file());
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.store->GetInt("moneyCount", 0), 10);
    EXPECT_EQ(r.store->GetInt("Pile", 0), 400);
}

TEST(StoreGroup, a_group_that_ended_survives_a_kill_whole) {
    TempSave save;
    KillAfterSignal(save.file(), [](KeyValueStore& store, int fd) {
        store.SetInt("moneyCount", 10);
        store.BeginGroup();
        store.BeginGroup();  // nested: only the outermost end writes
        store.SetInt("moneyCount", 410);
        store.EndGroup();
        store.SetInt("Pile", 0);
        store.EndGroup();
        store.SetInt("after", 1);  // on its own again
        Signal(fd);
        pause();
    });
    StoreOpenResult r = OpenSqliteStore(save.file());
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.store->GetInt("moneyCount", 0), 410);
    EXPECT_EQ(r.store->GetInt("Pile", -1), 0);
    EXPECT_EQ(r.store->GetInt("after", 0), 1);
}

}  // namespace
}  // namespace tt
