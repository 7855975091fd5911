#!/bin/sh
# Start-up time, the median of 20 runs of each:
#  - headless: from launching thumbtown-headless (--memory-store, the game
#    level) to its answer to "step 1", the first frame of the game level;
#  - window: from launching thumbtown --level levels/game.json --frames 1
#    under Xvfb to its exit after the first rendered frame (an upper bound on
#    the time to that frame: it includes the teardown). The level is named
#    directly, so the splash level's second is not counted. The game's own
#    --startup-times marks give the median of each stage beside it.
# Every run is held to two cores (taskset -c 2,3, as the window's frame-time
# benchmark is; its Xvfb too), so the figures do not depend on how many the
# machine has or on what else runs on them.
# Usage: scripts/startup.sh [build dir]   (default build/soak-bench, built if missing);
# RUNS (default 20), CORES (default 2,3; "all" for no taskset) and EXTRA (more
# options for the window, e.g. "--context egl") from the environment.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/soak-bench}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUMBTOWN_TESTS=OFF >/dev/null
fi
targets=thumbtown-headless
grep -q 'build src/app/thumbtown:' "$build/build.ninja" && targets="$targets thumbtown"
# shellcheck disable=SC2086
cmake --build "$build" --target $targets >/dev/null
RUNS=${RUNS:-20} ROOT="$root" BUILD="$build" EXTRA=${EXTRA:-} CORES=${CORES:-2,3} \
python3 - <<'PY'
import os, re, statistics, subprocess, sys, time

root, build, runs = os.environ["ROOT"], os.environ["BUILD"], int(os.environ["RUNS"])
extra = os.environ["EXTRA"].split()
cores = os.environ["CORES"]
pin = [] if cores == "all" else ["taskset", "-c", cores]
headless = os.path.join(build, "src/app/thumbtown-headless")
window = os.path.join(build, "src/app/thumbtown")

def headless_once():
    start = time.perf_counter()
    p = subprocess.Popen(pin + [headless, "--memory-store"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    p.stdin.write("step 1\n")
    p.stdin.flush()
    while True:
        line = p.stdout.readline()
        if not line:
            sys.exit("headless runner ended before answering step 1")
        if '"frames"' in line:
            took = time.perf_counter() - start
            break
    p.stdin.close()
    p.wait()
    return took

contexts = []  # the window's line naming how its GL context was made
stages = {}  # stage name (indented when part of the one above) -> milliseconds of each run

def window_once(display_env):
    start = time.perf_counter()
    run = subprocess.run(pin + [window, "--level", os.path.join(root, "levels/game.json"),
                          "--memory-store", "--mute", "--frames", "1", "--startup-times"] + extra,
                         check=True, env=display_env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    took = time.perf_counter() - start
    for line in run.stdout.splitlines():
        m = re.match(r"startup: (\s*.*?)\s+([\d.]+) ms", line)
        if m:
            stages.setdefault(m.group(1), []).append(float(m.group(2)))
        elif line.startswith("window: ") and line not in contexts:
            contexts.append(line)
    return took

def report(name, times):
    ms = sorted(t * 1000 for t in times)
    print(f"{name}: median {statistics.median(ms):.0f} ms (min {ms[0]:.0f}, max {ms[-1]:.0f}, "
          f"{len(ms)} runs)")

headless_once()  # warm the file cache
report("headless, start to first game frame", [headless_once() for _ in range(runs)])

if os.path.exists(window):
    xvfb = None
    env = dict(os.environ)
    if not env.get("DISPLAY"):
        # The first free display, which the server names once it listens.
        read, write = os.pipe()
        xvfb = subprocess.Popen(pin + ["Xvfb", "-displayfd", str(write), "-screen", "0",
                                       "1280x720x24", "-nolisten", "tcp"], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            sys.exit("startup: Xvfb did not start")
        env["DISPLAY"] = ":" + display
    try:
        window_once(env)
        stages.clear()
        report("window under Xvfb, start to exit after the first frame",
               [window_once(env) for _ in range(runs)])
        for line in contexts:
            print(f"  {line}")
        for name, ms in stages.items():
            print(f"  {name:36s} median {statistics.median(ms):6.1f} ms")
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
else:
    print("window: not built here (no GLFW)")
PY
