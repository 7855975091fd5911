#!/usr/bin/env bash
# The browser build's figures: download size after brotli, time to the first
# frame, and frame time at 390x844 in Debian's headless Chromium (software
# WebGL). Builds build-web/ first; see tests/web/bench.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-web-deps.sh --test
./web.sh --build-only
node tests/web/bench.mjs build-web
