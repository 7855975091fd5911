#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
#
#   ./run.sh          with a display: the game in a window, on your save
#                     without one: the autopilot plays a first game headless and
#                     prints each milestone as it happens, then a summary
#   ./run.sh --bot    the autopilot plays a first game in the window
#
# Other options go to the executable (see --help of thumbtown or thumbtown-headless).
# The autopilot plays on a fresh save kept in memory unless --save is given.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

bot=0
store_given=0
for a in "$@"; do
  case "$a" in
    --bot) bot=1 ;;
    --save | --memory-store) store_given=1 ;;
  esac
done

have_window=0
if [ -x build/default/src/app/thumbtown ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  have_window=1
fi

if [ "$have_window" -eq 1 ]; then
  args=("$@")
  if [ "$bot" -eq 1 ] && [ "$store_given" -eq 0 ]; then args+=(--memory-store); fi
  exec build/default/src/app/thumbtown "${args[@]}"
fi

echo "No window available here: the autopilot plays the default level headless." >&2
args=()
for a in "$@"; do
  # The window's --bot is the headless runner's default here.
  [ "$a" = "--bot" ] || args+=("$a")
done
if [ "$store_given" -eq 0 ]; then args+=(--memory-store); fi
exec build/default/src/app/thumbtown-headless --bot "${args[@]}"
