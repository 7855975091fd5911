#!/usr/bin/env bash
# The browser build's end-to-end test: installs Emscripten, Debian's Chromium
# and playwright-core when missing, builds build-web/, and plays it in a
# phone-sized headless Chromium (tests/web/e2e.mjs).
# Exit status: 0 passed, 1 failed, 3 skipped (something could not be installed).
set -uo pipefail
cd "$(dirname "$0")/.."

if ! ./scripts/install-web-deps.sh --test; then
  echo "web-test: skipped: Emscripten, Chromium or playwright-core could not be installed"
  exit 3
fi
if ! command -v chromium >/dev/null 2>&1 && [ -z "${CHROMIUM:-}" ]; then
  echo "web-test: skipped: no chromium on PATH"
  exit 3
fi
./web.sh --build-only || exit 1
node tests/web/e2e.mjs build-web
