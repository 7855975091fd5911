#!/bin/sh
# The window's frame times in the late game: the stored late-game save
# (bench/late_game.sql) played on two cores (taskset -c 2,3, LP_NUM_THREADS=2,
# Mesa's software rasteriser under an Xvfb held to the same cores), RUNS runs
# at each size, each run printing its median and 95th percentile frame times;
# then the min / median / max over the runs, the processor time of the median
# run (the game's and the X server's), the peak memory and what held it; then
# one run with --frame-log for where each frame's time goes (events, game,
# drawing calls, the rasteriser's finish, the swap) and what slowed the
# slowest 5%; then one run with --bench-passes for the time of each render
# pass (timing the passes drains the pipeline after each, so those frames are
# slower and are not among the frame figures). The game level is opened
# directly, so the splash screen's cheap frames are not among the timed ones.
# Usage: scripts/bench-window.sh [build dir] [sizes...]   (default build/default,
# 1280x720 390x844); RUNS (default 3), FRAMES (default 300), CORES (default 2,3)
# and EXTRA (more options for the game, e.g. "--render-scale 0.75" or
# "--context egl") from the environment.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
[ $# -gt 0 ] && shift
sizes=${*:-1280x720 390x844}
game="$build/src/app/thumbtown"
[ -x "$game" ] || { echo "bench-window: no game at $game (build it first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "bench-window: no Xvfb" >&2; exit 2; }
ROOT="$root" GAME="$game" SIZES="$sizes" RUNS=${RUNS:-3} FRAMES=${FRAMES:-300} \
CORES=${CORES:-2,3} EXTRA=${EXTRA:-} python3 - <<'PY'
import os, re, sqlite3, statistics, subprocess, sys, tempfile

root, game = os.environ["ROOT"], os.environ["GAME"]
runs, frames, cores = int(os.environ["RUNS"]), os.environ["FRAMES"], os.environ["CORES"]
extra = os.environ["EXTRA"].split()
dump = open(os.path.join(root, "bench/late_game.sql")).read()
tick = os.sysconf("SC_CLK_TCK")

def start_server():
    # The server on the game's cores, as xvfb-run under taskset had it, but
    # started here so its processor time can be read.
    read, write = os.pipe()
    server = subprocess.Popen(["taskset", "-c", cores, "Xvfb", "-displayfd", str(write),
                               "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    if not display:
        sys.exit("bench-window: Xvfb did not start")
    return server, ":" + display

def cpu_ms(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / tick  # utime + stime

def once(size, scratch, mode=None):
    save = os.path.join(scratch, "late.db")
    if os.path.exists(save):
        os.remove(save)
    db = sqlite3.connect(save)
    db.executescript(dump)
    db.close()
    cmd = ["/usr/bin/time", "-v", "taskset", "-c", cores, game, "--level",
           os.path.join(root, "levels/game.json"), "--save", save, "--mute",
           "--bench-frames", frames, "--size", size] + extra
    if mode == "passes":
        cmd.append("--bench-passes")
    elif mode == "log":
        cmd += ["--frame-log", os.path.join(scratch, "frames.csv")]
    env = dict(os.environ, LP_NUM_THREADS="2", DISPLAY=display)
    server_before = cpu_ms(server.pid)
    p = subprocess.run(cmd, capture_output=True, text=True, env=env)
    server_ms = cpu_ms(server.pid) - server_before
    out = p.stdout + p.stderr
    m = re.search(r"median ([\d.]+) ms, p95 ([\d.]+) ms", out)
    if p.returncode != 0 or not m:
        sys.exit("bench-window: the game failed:\n" + out[-2000:])
    def line(pattern):
        found = re.search(pattern, out)
        return found.group(1).strip() if found else ""
    rss = line(r"Maximum resident set size \(kbytes\): (\d+)")
    cpu = line(r"bench cpu: ([\d.]+) ms")
    # Over every frame the game ran, the warm-up ones among them.
    ran = int(frames) + int(line(r"after (\d+) warm-up frames") or 0)
    return {"median": float(m.group(1)), "p95": float(m.group(2)),
            "passes": line(r"bench passes \(median ms\):(.*)"),
            "parts": line(r"bench frame parts \(median ms\):(.*)"),
            "slow": line(r"bench slow frames \(the slowest 5%, (.*)"),
            "context": "; ".join(re.findall(r"^window: (.*)$", out, re.M)),
            "rss": int(rss) / 1024 if rss else 0, "cpu": float(cpu) if cpu else 0,
            "server": server_ms / ran, "memory": line(r"bench memory: (.*)")}

server, display = start_server()
try:
    with tempfile.TemporaryDirectory() as scratch:
        for size in os.environ["SIZES"].split():
            results = sorted((once(size, scratch) for _ in range(runs)), key=lambda r: r["median"])
            med = [r["median"] for r in results]
            p95 = sorted(r["p95"] for r in results)
            mid = results[len(results) // 2]
            print(f"window late game {size}: median {min(med):.1f} / {statistics.median(med):.1f} / "
                  f"{max(med):.1f} ms, p95 {p95[0]:.1f} / {statistics.median(p95):.1f} / "
                  f"{p95[-1]:.1f} ms (min / median / max of {runs} runs of {frames} frames)")
            print(f"  window: {mid['context']}")
            print(f"  processor time of the median run: {mid['cpu']:.1f} ms a frame (the game's "
                  f"threads), the X server {mid['server']:.1f} ms a frame")
            print(f"  peak memory: {max(r['rss'] for r in results):.0f} MB")
            if mid["memory"]:
                print(f"  memory at the end of the median run: {mid['memory']}")
            logged = once(size, scratch, "log")
            print(f"  frame parts (medians of a run waiting for the rasteriser before each swap, "
                  f"median frame {logged['median']:.1f} ms, p95 {logged['p95']:.1f}): "
                  f"{logged['parts']}")
            print(f"  slowest 5% of that run ({logged['slow']}")
            timed = once(size, scratch, "passes")
            print(f"  passes (medians of a run with each pass timed, median frame "
                  f"{timed['median']:.1f} ms): {timed['passes']}")
finally:
    server.terminate()
    server.wait()
PY
