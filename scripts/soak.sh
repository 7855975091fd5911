#!/bin/sh
# The long soak run: the autopilot plays the default level headless for
# [hours] hours of game time (default 6) and reports whether the counts stayed
# flat. Builds into build/soak-run unless BUILD_DIR says otherwise.
set -eu
hours=${1:-6}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/soak-run}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target thumbtown-soak >/dev/null
exec "$build/src/app/thumbtown-soak" "$hours"
