/*
 * Spreads llvmpipe's worker threads over the allowed cores by finding their names under
 * /proc/self/task and giving each a one-core affinity mask. The threads must already exist when it
 * runs, as later ones are not seen. With fewer than two cores or matching threads, or when no mask
 * is accepted, it returns an empty string.
 */
#include "app/desktop/rasteriser_threads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace tt::desktop {

std::string SpreadSoftwareRasteriserThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
    if (cores.size() < 2) return {};

    const std::string prefix = "llvmpipe-";
    std::vector<std::pair<int, pid_t>> threads;  // the rasteriser's index, the thread
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        const long index = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // The rest of the name must be a whole number: llvmpipe-3 passes, llvmpipe- and
        // llvmpipe-3x do not.
        if (end == name.c_str() + prefix.size() || *end != '\0') continue;
        threads.emplace_back(static_cast<int>(index),
                             static_cast<pid_t>(std::atol(entry.path().filename().c_str())));
    }
    if (threads.size() < 2) return {};
    // Pairs sort by index as a number, so 10 follows 2 whatever order the directory gave.
    std::sort(threads.begin(), threads.end());
    std::string held;
    for (size_t k = 0; k < threads.size(); ++k) {
        cpu_set_t one;
        CPU_ZERO(&one);
        // Wraps round when threads outnumber cores: with cores 0 and 2, three threads get 0, 2 and
        // 0.
        const int core = cores[k % cores.size()];
        CPU_SET(core, &one);
        // A thread that is gone or refuses keeps the kernel's placement.
        if (sched_setaffinity(threads[k].second, sizeof one, &one) != 0) continue;
        held += (held.empty() ? "" : ", ") + std::to_string(core);
    }
    if (held.empty()) return {};
    return "the software rasteriser's " + std::to_string(threads.size()) +
           " threads held one to a core: " + held;
}

}  // namespace tt::desktop
