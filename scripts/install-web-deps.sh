#!/usr/bin/env bash
# Installs the Debian packages the browser build needs, when any is missing;
# with --test also Debian's Chromium and the test's npm packages
# (playwright-core, which drives that Chromium and never downloads a browser).
# Exit status 3: something could not be installed (the caller may skip).
set -uo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build python3 emscripten node-acorn nlohmann-json3-dev libstb-dev fonts-dejavu-core)
test=0
if [ "${1:-}" = "--test" ]; then
  test=1
  packages+=(chromium nodejs npm brotli)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A Node.js from outside Debian brings its own npm; Debian's would conflict with it.
if command -v npm >/dev/null 2>&1; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = npm ] || [ "$p" = nodejs ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
    echo "install-web-deps: could not install ${missing[*]}" >&2
    exit 3
  fi
fi

if [ "$test" -eq 1 ] && [ ! -d tests/web/node_modules/playwright-core ]; then
  if ! (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); then
    echo "install-web-deps: npm could not install the test's packages (tests/web)" >&2
    exit 3
  fi
fi
exit 0
