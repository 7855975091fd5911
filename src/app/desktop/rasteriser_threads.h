// Mesa's software rasteriser draws each frame on a few threads of its own
// and waits for the slowest. Left to the kernel, both of a two-core
// machine's rasteriser threads were now and then woken on the same core,
// the other standing idle while the frame took twice as long (one frame in
// ten at 1280x720, the whole of the 95th percentile). Holding each thread to
// a core of its own keeps them apart; the drawing thread stays free.
#pragma once

#include <string>

namespace tt::desktop {

// Holds the threads named "llvmpipe-N" each to one of the cores this process
// may run on, in turn; returns what it did for the log (empty when there are
// no such threads, or a single core).
std::string SpreadSoftwareRasteriserThreads();

}  // namespace tt::desktop
