// The desktop game: opens the window, loads the levels, and runs the frame
// loop (events, engine step, drawing, screenshots, benchmark timings).
#pragma once

#include "app/desktop/options.h"
#include "app/desktop/startup_times.h"

namespace tt::desktop {

// Exit codes: 0 done, 1 the window or the renderer failed, 2 bad input
// (options, level, script, save path). `startup` holds the marks taken so far
// and is printed after the first frame when the options ask for it.
int RunDesktop(const DesktopOptions& options, StartupTimes& startup);

}  // namespace tt::desktop
