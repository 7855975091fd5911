#!/usr/bin/env bash
# Builds the benchmark preset and runs every benchmark program in bench/.
# Pass a name filter to run only some: ./bench.sh tween
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
filter="${1:-}"
failed=0
for exe in build/bench/bench/*_bench; do
  [ -x "$exe" ] || continue
  case "$(basename "$exe")" in *"$filter"*) ;; *) continue ;; esac
  echo "== $(basename "$exe")"
  "$exe" --benchmark_min_time=0.2 || failed=1  # alloc_bench fails when a game frame allocated
done
# Start-up to the first frame, headless and in the window (under Xvfb).
case startup in *"$filter"*)
  echo "== start-up"
  scripts/startup.sh build/bench || failed=1 ;;
esac
# The window's late-game frame times and memory (needs the window build and Xvfb).
case window in *"$filter"*)
  if [ -x build/bench/src/app/thumbtown ] && command -v xvfb-run >/dev/null; then
    echo "== window, late game"
    scripts/bench-window.sh build/bench || failed=1
  fi ;;
esac
exit $failed
