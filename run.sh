#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -x build/default/src/app/thumbtown ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/default/src/app/thumbtown "$@"
fi
echo "No window available here: running the headless game on the default level." >&2
exec build/default/src/app/thumbtown-headless "$@"
