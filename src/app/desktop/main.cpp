// thumbtown: the game in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop/desktop_app.h"
#include "app/desktop/options.h"

int main(int argc, char** argv) {
    tt::desktop::StartupTimes startup;
    std::vector<std::string> args(argv + 1, argv + argc);
    tt::desktop::OptionsResult parsed = tt::desktop::ParseDesktopOptions(args);
    // Errors are tested before help, so "--help --bogus" prints the error and the usage to stderr
    // and returns 2, while "--help" alone prints the usage to stdout and returns 0.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "thumbtown: %s\n%s", parsed.error.c_str(),
                     tt::desktop::DesktopUsage());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(tt::desktop::DesktopUsage(), stdout);
        return 0;
    }
    return tt::desktop::RunDesktop(parsed.options, startup);
}
