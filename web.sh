#!/usr/bin/env bash
# Builds the game for phone browsers into build-web/ (index.html, its loader
# index.js, index.wasm and index.data with the levels and the font), then
# serves it.
#
#   ./web.sh               build, then serve on http://localhost:8080/ (PORT=... for another)
#   ./web.sh --lan         build, then serve to the local network too, for a phone on the same Wi-Fi
#   ./web.sh --build-only  build only
set -euo pipefail
cd "$(dirname "$0")"

mode=serve
bind=127.0.0.1
for a in "$@"; do
  case "$a" in
    --build-only) mode=build ;;
    --lan) bind=0.0.0.0 ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$a' (see --help)" >&2; exit 2 ;;
  esac
done

./scripts/install-web-deps.sh || { echo "web.sh: the browser build's packages are missing" >&2; exit 1; }
# Emscripten keeps built libraries in its cache; a user who cannot write the
# system one gets a cache of their own.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/thumbtown-emscripten"
fi
cmake --preset web >/dev/null
cmake --build --preset web
echo "web.sh: built build-web/ ($(du -sh build-web/index.wasm | cut -f1) wasm, $(du -sh build-web/index.data | cut -f1) data)"
[ "$mode" = build ] && exit 0

port="${PORT:-8080}"
echo "web.sh: open http://localhost:${port}/ (Ctrl-C stops)"
if [ "$bind" = 0.0.0.0 ]; then
  for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) echo "web.sh: from a phone on the same network: http://${ip}:${port}/" ;; esac
  done
fi
exec python3 -m http.server "$port" --bind "$bind" --directory build-web
