#!/bin/sh
# The window's frame times in the late game: the stored late-game save
# (bench/late_game.sql) played on two cores (taskset -c 2,3, LP_NUM_THREADS=2,
# Mesa's software rasteriser under Xvfb), RUNS runs at each size, each run
# printing its median and 95th percentile frame times; then the min / median
# / max over the runs, the processor time of the median run, the peak memory
# and what held it; then one more run with --bench-passes for the time of
# each render pass (timing the passes drains the pipeline after each, so
# those frames are slower and are not among the frame figures). The game
# level is opened directly, so the splash screen's cheap frames are not
# among the timed ones.
# Usage: scripts/bench-window.sh [build dir] [sizes...]   (default build/default,
# 1280x720 390x844); RUNS (default 3), FRAMES (default 300), CORES (default 2,3)
# and EXTRA (more options for the game, e.g. "--render-scale 0.75") from the
# environment.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
[ $# -gt 0 ] && shift
sizes=${*:-1280x720 390x844}
game="$build/src/app/thumbtown"
[ -x "$game" ] || { echo "bench-window: no game at $game (build it first)" >&2; exit 2; }
ROOT="$root" GAME="$game" SIZES="$sizes" RUNS=${RUNS:-3} FRAMES=${FRAMES:-300} \
CORES=${CORES:-2,3} EXTRA=${EXTRA:-} python3 - <<'PY'
import os, re, sqlite3, statistics, subprocess, sys, tempfile

root, game = os.environ["ROOT"], os.environ["GAME"]
runs, frames, cores = int(os.environ["RUNS"]), os.environ["FRAMES"], os.environ["CORES"]
extra = os.environ["EXTRA"].split()
dump = open(os.path.join(root, "bench/late_game.sql")).read()

def once(size, scratch, passes=False):
    save = os.path.join(scratch, "late.db")
    if os.path.exists(save):
        os.remove(save)
    db = sqlite3.connect(save)
    db.executescript(dump)
    db.close()
    cmd = ["/usr/bin/time", "-v", "taskset", "-c", cores, "xvfb-run", "-a", "-s",
           "-screen 0 1920x1080x24", game, "--level", os.path.join(root, "levels/game.json"), "--save", save, "--mute",
           "--bench-frames", frames, "--size", size] + (["--bench-passes"] if passes else []) + extra
    env = dict(os.environ, LP_NUM_THREADS="2")
    p = subprocess.run(cmd, capture_output=True, text=True, env=env)
    out = p.stdout + p.stderr
    m = re.search(r"median ([\d.]+) ms, p95 ([\d.]+) ms", out)
    if p.returncode != 0 or not m:
        sys.exit("bench-window: the game failed:\n" + out[-2000:])
    passes = re.search(r"bench passes \(median ms\):(.*)", out)
    cpu = re.search(r"bench cpu: ([\d.]+) ms", out)
    memory = re.search(r"bench memory: (.*)", out)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", out)
    return (float(m.group(1)), float(m.group(2)), passes.group(1).strip() if passes else "",
            int(rss.group(1)) / 1024 if rss else 0, float(cpu.group(1)) if cpu else 0,
            memory.group(1) if memory else "")

with tempfile.TemporaryDirectory() as scratch:
    for size in os.environ["SIZES"].split():
        results = sorted(once(size, scratch) for _ in range(runs))
        med = [r[0] for r in results]
        p95 = sorted(r[1] for r in results)
        mid = results[len(results) // 2]
        print(f"window late game {size}: median {min(med):.1f} / {statistics.median(med):.1f} / "
              f"{max(med):.1f} ms, p95 {p95[0]:.1f} / {statistics.median(p95):.1f} / {p95[-1]:.1f} ms "
              f"(min / median / max of {runs} runs of {frames} frames)")
        print(f"  processor time of the median run: {mid[4]:.1f} ms a frame (all threads)")
        print(f"  peak memory: {max(r[3] for r in results):.0f} MB")
        if mid[5]:
            print(f"  memory at the end of the median run: {mid[5]}")
        timed = once(size, scratch, passes=True)
        print(f"  passes (medians of a run with each pass timed, median frame {timed[0]:.1f} ms): "
              f"{timed[2]}")
PY
