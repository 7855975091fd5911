// The desktop game: opens the window, loads the levels, and runs the frame
// loop (events, engine step, drawing, screenshots, benchmark timings).
#pragma once

#include "app/desktop/options.h"

namespace tt::desktop {

// Exit codes: 0 done, 1 the window or the renderer failed, 2 bad input
// (options, level, script, save path).
int RunDesktop(const DesktopOptions& options);

}  // namespace tt::desktop
