// The desktop game in a real window under a virtual X display: screenshots of
// what it draws, and pointer and key events played through its window input.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(THUMBTOWN_BINARY_DIR) + "/src/app/thumbtown";
const std::string kFixtures = std::string(THUMBTOWN_SOURCE_DIR) + "/tests/app/fixtures";

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

Picture ReadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (data) {
        p.rgb.assign(data, data + p.width * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

// Pixels in a rectangle for which `test(r, g, b)` holds.
template <class Test>
int CountPixels(const Picture& p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = p.At(x, y);
            if (test(c[0], c[1], c[2])) ++n;
        }
    return n;
}

bool IsRed(int r, int g, int b) {
    return r > 230 && g < 30 && b < 30;
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(kGame)) {
            skipReason_ = "the window front end is not built here";
            return;
        }
        if (!StartDisplay()) skipReason_ = "no virtual X display could be started (Xvfb)";
    }

    static void TearDownTestSuite() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
    }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        dir_ = fs::temp_directory_path() /
               ("thumbtown_window_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    void TearDown() override {
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }

    // Runs the game in the test's folder on the virtual display.
    RunResult Run(const std::string& arguments) const { return RunUnder("", arguments); }

    // The same behind a command that starts the game (`taskset -c 0,1`).
    RunResult RunUnder(const std::string& wrapper, const std::string& arguments) const {
        std::string command = "cd '" + dir_.string() + "' && DISPLAY=:" + std::to_string(display_) +
                              " timeout 120 " + wrapper + " '" + kGame + "' " + arguments + " 2>&1";
        return RunCommand(command);
    }

    // Runs the window fixture level, with nothing saved, in a 540x960 window.
    RunResult RunFixtureLevel(int frames, const std::string& arguments = "") const {
        return Run("--level '" + kFixtures + "/window_level.json' --memory-store --frames " +
                   std::to_string(frames) + " --size 540x960 " + arguments);
    }

    std::string InDir(const std::string& name) const { return (dir_ / name).string(); }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name) << text;
    }

    // Runs the game on another display, started with `serverOptions` (e.g.
    // without an extension); a failure to start it leaves `output` empty.
    RunResult RunOnOwnDisplay(const std::string& serverOptions,
                              const std::string& arguments) const {
        pid_t pid = -1;
        int display = 0;
        if (!StartDisplay(serverOptions, pid, display)) return {};
        std::string command = "cd '" + dir_.string() + "' && DISPLAY=:" + std::to_string(display) +
                              " timeout 120 '" + kGame + "' " + arguments + " 2>&1";
        RunResult result = RunCommand(command);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return result;
    }

private:
    static RunResult RunCommand(const std::string& command) {
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
        int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    static bool StartDisplay() { return StartDisplay("", xvfb_, display_); }

    // Xvfb on the first free display from a number that differs between test
    // processes, since ctest runs them side by side.
    static bool StartDisplay(const std::string& serverOptions, pid_t& xvfb, int& displayNumber) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            int display = 100 + (getpid() * 7 + attempt * 13) % 400;
            if (fs::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
            pid_t pid = fork();
            if (pid < 0) return false;
            if (pid == 0) {
                freopen("/dev/null", "w", stdout);
                freopen("/dev/null", "w", stderr);
                const std::string command = "exec Xvfb :" + std::to_string(display) +
                                            " -screen 0 1920x1080x24 -nolisten tcp " +
                                            serverOptions;
                execlp("sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            for (int wait = 0; wait < 200; ++wait) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // lost the race, or no Xvfb
                if (fs::exists(socket)) {
                    // The socket may belong to a server another test started on the
                    // same number a moment earlier; ours then gives up and exits.
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
                    xvfb = pid;
                    displayNumber = display;
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return false;
    }

    static inline pid_t xvfb_ = -1;
    static inline int display_ = 0;
    static inline std::string skipReason_;
    fs::path dir_;
};

TEST_F(WindowTest, screenshot_shows_the_scene_and_the_money_counter_in_the_hud) {
    RunResult run = RunFixtureLevel(5, "--screenshot shot.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture shot = ReadPng(InDir("shot.png"));
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    // Not blank: sea at the top, the island's grass below, and plenty of shades.
    auto isSea = [](int r, int g, int b) { return b > 150 && b > r + 60 && b > g + 20; };
    auto isGrass = [](int r, int g, int b) { return g > 150 && g > r + 40 && g > b + 40; };
    EXPECT_GT(CountPixels(shot, 0, 100, 540, 230, isSea), 20000);
    EXPECT_GT(CountPixels(shot, 0, 600, 540, 900, isGrass), 100000);

    // The money counter: a dark box at the top centre with light lettering in it.
    auto isDark = [](int r, int g, int b) { return r < 60 && g < 60 && b < 80; };
    auto isLight = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
    EXPECT_GT(CountPixels(shot, 165, 30, 375, 100, isDark), 5000);
    EXPECT_GT(CountPixels(shot, 200, 45, 340, 85, isLight), 400);
    // The lettering is where the box is, not anywhere else along the top.
    EXPECT_EQ(CountPixels(shot, 0, 20, 150, 110, isLight), 0);
}

// The default level after its splash, with two saves that differ only in the
// money, both enough for every open site (so no site says money is missing):
// the pictures differ in the HUD's counter at the top and nowhere else.
TEST_F(WindowTest, default_level_shows_the_saved_money_in_the_hud_counter) {
    auto writeSave = [&](const std::string& name, int money) {
        tt::StoreOpenResult opened = tt::OpenSqliteStore(InDir(name));
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        opened.store->SetInt("moneyCount", money);
        opened.store->SetInt("Character Chosen", 1);
        opened.store->SetInt("Character Index", 0);
    };
    writeSave("poor.sqlite", 1000);
    writeSave("rich.sqlite", 12345);
    for (const char* name : {"poor", "rich"}) {
        RunResult run = Run(std::string("--save ") + name + ".sqlite --frames 100 --size 540x960 " +
                            "--screenshot " + name + ".png");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    Picture poor = ReadPng(InDir("poor.png"));
    Picture rich = ReadPng(InDir("rich.png"));
    ASSERT_EQ(poor.width, 540);
    ASSERT_EQ(rich.width, 540);
    auto distinctColours = [](const Picture& p) {
        std::vector<bool> seen(1 << 15);
        int n = 0;
        for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
            int key = (p.rgb[i] >> 3) << 10 | (p.rgb[i + 1] >> 3) << 5 | p.rgb[i + 2] >> 3;
            if (!seen[key]) seen[key] = true, ++n;
        }
        return n;
    };
    EXPECT_GT(distinctColours(poor), 50) << "the picture looks blank";
    auto differing = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 540; ++x)
                for (int k = 0; k < 3; ++k)
                    if (std::abs(poor.At(x, y)[k] - rich.At(x, y)[k]) > 40) {
                        ++n;
                        break;
                    }
        return n;
    };
    EXPECT_GT(differing(0, 150), 150);  // "1K" against "12.3K" in the counter
    EXPECT_EQ(differing(150, 960), 0);  // the world and the rest of the HUD alike
}

TEST_F(WindowTest, clicking_a_button_through_the_window_runs_its_click_actions) {
    RunResult run = RunFixtureLevel(10, "--script '" + kFixtures + "/window_click.script'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture before = ReadPng(InDir("before.png"));
    Picture after = ReadPng(InDir("after.png"));
    ASSERT_EQ(before.width, 540);
    ASSERT_EQ(after.width, 540);
    // The click's action shows a red band along the bottom of the HUD.
    EXPECT_EQ(CountPixels(before, 0, 850, 540, 960, IsRed), 0);
    EXPECT_GT(CountPixels(after, 0, 850, 540, 960, IsRed), 540 * 100);
}

TEST_F(WindowTest, a_press_released_off_the_button_does_not_click_it) {
    WriteFile("drag_off.script",
              "4 move 270 480\n4 press\n6 move 270 800\n8 release\n12 screenshot after.png\n");
    RunResult run = RunFixtureLevel(14, "--script drag_off.script");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture after = ReadPng(InDir("after.png"));
    ASSERT_EQ(after.width, 540);
    EXPECT_EQ(CountPixels(after, 0, 850, 540, 960, IsRed), 0);
}

TEST_F(WindowTest, resizing_the_window_keeps_the_hud_anchored_to_its_edges) {
    WriteFile("resize.script", "3 resize 960 540\n6 screenshot wide.png\n");
    RunResult run = RunFixtureLevel(8, "--script resize.script");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture wide = ReadPng(InDir("wide.png"));
    ASSERT_EQ(wide.width, 960);
    ASSERT_EQ(wide.height, 540);
    // The canvas scales by the mean of width and height ratios (0.5 here, as
    // before), so the counter keeps its size, centred at the top of the wider window.
    auto isDark = [](int r, int g, int b) { return r < 60 && g < 60 && b < 80; };
    EXPECT_GT(CountPixels(wide, 375, 30, 585, 100, isDark), 5000);
    EXPECT_EQ(CountPixels(wide, 0, 30, 300, 100, isDark), 0);
    // The button anchored to the middle is in the middle of the new window.
    auto isButtonBlue = [](int r, int g, int b) {
        return b > 200 && r < 100 && g > 110 && g < 170;
    };
    EXPECT_GT(CountPixels(wide, 370, 228, 590, 248, isButtonBlue), 3000);
}

TEST_F(WindowTest, escape_opens_the_pause_menu_whose_quit_button_ends_the_game) {
    // At 540x960 the menu's Quit button is centred at (270, 594).
    WriteFile("quit.script", "3 key Escape\n5 screenshot paused.png\n6 click 270 594\n");
    RunResult run = RunFixtureLevel(300, "--script quit.script");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("quit: chosen in the pause menu"), std::string::npos) << run.output;
    Picture paused = ReadPng(InDir("paused.png"));
    ASSERT_EQ(paused.width, 540);
    // The menu's red Quit button is drawn where the click went.
    auto isQuitRed = [](int r, int g, int b) { return r > 190 && g < 110 && b < 100; };
    EXPECT_GT(CountPixels(paused, 150, 570, 390, 620, isQuitRed), 5000);
}

// The pause menu's switch goes through the HUD's own vibration button, so the
// saved setting and the HUD's on/off faces agree.
TEST_F(WindowTest, vibration_switch_in_the_pause_menus_settings_saves_the_setting) {
    {
        tt::StoreOpenResult opened = tt::OpenSqliteStore(InDir("save.sqlite"));
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        opened.store->SetInt("Character Chosen", 1);
    }
    // At 540x960 the menu's settings button is centred at (270, 510), and the
    // settings page's vibration row at (270, 307).
    WriteFile("vibration.script",
              "90 key Escape\n92 click 270 510\n94 click 270 307\n96 key Escape\n");
    RunResult run =
        Run("--save save.sqlite --frames 100 --size 540x960 --mute "
            "--script vibration.script");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    tt::StoreOpenResult reopened = tt::OpenSqliteStore(InDir("save.sqlite"));
    ASSERT_TRUE(reopened.error.empty()) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("hapticsEnabled", 1), 0) << run.output;
}

// A player's screen has no developer buttons; --dev brings the debug and speed
// buttons back at the top right, and nothing else changes.
TEST_F(WindowTest, developer_buttons_are_absent_from_a_players_screen) {
    {
        tt::StoreOpenResult opened = tt::OpenSqliteStore(InDir("save.sqlite"));
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        opened.store->SetInt("Character Chosen", 1);
    }
    for (const char* mode : {"player", "dev"}) {
        RunResult run =
            Run(std::string("--save save.sqlite --frames 100 --size 540x960 --mute ") +
                (std::string(mode) == "dev" ? "--dev " : "") + "--screenshot " + mode + ".png");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    Picture player = ReadPng(InDir("player.png"));
    Picture dev = ReadPng(InDir("dev.png"));
    ASSERT_EQ(player.width, 540);
    ASSERT_EQ(dev.width, 540);
    auto differing = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int k = 0; k < 3; ++k)
                    if (std::abs(player.At(x, y)[k] - dev.At(x, y)[k]) > 30) {
                        ++n;
                        break;
                    }
        return n;
    };
    // The debug button: 45 px round at the top right, below the speed button.
    EXPECT_GT(differing(470, 155, 525, 210), 400) << "the debug button shows only with --dev";
    EXPECT_EQ(differing(0, 0, 400, 960), 0) << "the rest of the screen is the same";
}

TEST_F(WindowTest, clicks_on_the_game_are_ignored_while_the_pause_menu_is_open) {
    WriteFile("paused_click.script",
              "3 key Escape\n6 click 270 480\n10 key Escape\n14 screenshot after.png\n");
    RunResult run = RunFixtureLevel(16, "--script paused_click.script");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture after = ReadPng(InDir("after.png"));
    ASSERT_EQ(after.width, 540);
    EXPECT_EQ(CountPixels(after, 0, 850, 540, 960, IsRed), 0);
}

TEST_F(WindowTest, bad_input_is_refused_with_what_and_where) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string expected;
    };
    WriteFile("bad.script", "3 move 10 10\n4 wiggle 2\n");
    WriteFile("broken.json",
              "{\"name\": \"Broken\", \"objects\": [{\"name\": \"A\", \"position\": [1]}]}");
    const Case cases[] = {
        {"unknown script event", "--memory-store --frames 2 --script bad.script",
         "bad.script:2: unknown event 'wiggle'"},
        {"broken level", "--level broken.json --memory-store --frames 2", "broken.json"},
        {"missing level", "--level nowhere.json --memory-store --frames 2", "nowhere.json"},
        {"bad size", "--size 12xlots --frames 2", "--size: '12xlots'"},
        {"screenshot without frames", "--screenshot x.png", "--screenshot needs --frames"},
        {"unknown context", "--context vulkan --frames 2", "--context: 'vulkan'"},
        {"frame log without a benchmark", "--frame-log f.csv --frames 2", "--frame-log needs"},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << "\n" << run.output;
    }
}

TEST_F(WindowTest, benchmark_prints_median_and_99th_percentile_frame_times) {
    RunResult run = Run("--demo-scene 200 --memory-store --bench-frames 20 --size 320x240");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("bench: 20 frames at 320x240: median "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" ms, p99 "), std::string::npos) << run.output;
}

TEST_F(WindowTest, frame_log_holds_one_line_of_parts_per_timed_frame_adding_up_to_its_total) {
    RunResult run =
        Run("--demo-scene 200 --memory-store --mute --bench-frames 12 --size 320x240 "
            "--frame-log frames.csv");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("bench slow frames (the slowest 5%, at "), std::string::npos)
        << run.output;
    std::ifstream log(InDir("frames.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line,
              "frame,start_ms,total_ms,events_ms,game_ms,draw_ms,finish_ms,present_ms,"
              "shadow_redrawn,others_ms");
    int frames = 0;
    double lastStart = -1;
    while (std::getline(log, line)) {
        double v[8], others = 0;
        int shadow = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%d,%lf", &v[0], &v[1],
                              &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &shadow, &others),
                  10)
            << line;
        EXPECT_EQ(v[0], ++frames);
        EXPECT_GT(v[1], lastStart) << line;
        lastStart = v[1];
        // The parts leave out only the bookkeeping between them.
        const double parts = v[3] + v[4] + v[5] + v[6] + v[7];
        EXPECT_LE(parts, v[2] + 0.01) << line;
        EXPECT_GE(parts, v[2] * 0.8 - 0.5) << line;
    }
    EXPECT_EQ(frames, 12);
}

TEST_F(WindowTest, each_context_api_opens_the_window_and_says_which_was_used) {
    for (const std::string api : {"GLX", "EGL"}) {
        const std::string option = api == "GLX" ? "glx" : "egl";
        RunResult run =
            Run("--demo-scene 20 --memory-store --mute --frames 2 --size 320x240 "
                "--context " +
                option);
        ASSERT_EQ(run.exitCode, 0) << api << "\n" << run.output;
        EXPECT_NE(run.output.find("window: OpenGL ES through " + api), std::string::npos)
            << run.output;
    }
    // Left to choose, it takes the first that works.
    RunResult run = Run("--demo-scene 20 --memory-store --mute --frames 2 --size 320x240");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("window: OpenGL ES through GLX"), std::string::npos) << run.output;
}

TEST_F(WindowTest, an_x_server_without_glx_gets_the_window_through_egl_and_says_why) {
    RunResult run = RunOnOwnDisplay("-extension GLX",
                                    "--demo-scene 20 --memory-store --mute "
                                    "--frames 2 --size 320x240");
    if (run.output.empty()) GTEST_SKIP() << "no second virtual X display could be started";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("window: OpenGL ES through EGL"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("first choice failed: GLX: "), std::string::npos) << run.output;
    // Asked for GLX alone, it says so and stops.
    run = RunOnOwnDisplay("-extension GLX",
                          "--demo-scene 20 --memory-store --mute --frames 2 "
                          "--size 320x240 --context glx");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("cannot open an OpenGL ES 3 window (GLX: "), std::string::npos)
        << run.output;
}

TEST_F(WindowTest, software_rasteriser_threads_are_held_one_to_each_core_the_game_may_use) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
    if (cores.size() < 2) GTEST_SKIP() << "one core only";
    const std::string list = std::to_string(cores[0]) + "," + std::to_string(cores[1]);
    const std::string game = "--demo-scene 20 --memory-store --mute --frames 2 --size 320x240";
    const std::string wrapper = "env LP_NUM_THREADS=2 taskset -c " + list;
    RunResult run = RunUnder(wrapper, game);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    if (run.output.find("(llvmpipe") == std::string::npos)
        GTEST_SKIP() << "not Mesa's software rasteriser:\n" << run.output;
    EXPECT_NE(run.output.find("window: the software rasteriser's 2 threads held one to a core: " +
                              std::to_string(cores[0]) + ", " + std::to_string(cores[1])),
              std::string::npos)
        << run.output;
    run = RunUnder(wrapper, game + " --no-thread-spread");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("threads held"), std::string::npos) << run.output;
}

TEST_F(WindowTest, startup_times_name_every_stage_up_to_the_first_swap) {
    RunResult run =
        Run("--demo-scene 50 --memory-store --mute --frames 3 --size 320x240 "
            "--startup-times");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    size_t at = 0;
    for (const char* stage : {"window and context", "font atlas", "level", "renderer",
                              "first frame", "first swap", "main to last mark", "teardown"}) {
        at = run.output.find(std::string("startup: ") + stage, at);
        EXPECT_NE(at, std::string::npos) << stage << " missing or out of order\n" << run.output;
        if (at == std::string::npos) break;
    }
    // Printed once, after the first frame only.
    EXPECT_EQ(run.output.find("startup: first swap", run.output.find("startup: first swap") + 1),
              std::string::npos)
        << run.output;
}

}  // namespace
