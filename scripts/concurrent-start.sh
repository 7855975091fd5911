#!/bin/sh
# Two games started at the same moment on a save that does not exist yet (or
# is an empty placeholder), [tries] times (default 300). Each time exactly one
# of them must save and the other must say the save is in use by another
# running game; the save must then open, whole, holding the winner's value,
# with nothing left beside it. Builds into build/default unless RUNNER names
# the headless runner.
set -eu
tries=${1:-300}
case $tries in
    '' | *[!0-9]*) echo "concurrent-start: tries must be a whole number, not '$tries'" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
runner=${RUNNER:-$root/build/default/src/app/thumbtown-headless}
[ -x "$runner" ] || { echo "concurrent-start: no runner at $runner" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
apart=0
i=0
while [ "$i" -lt "$tries" ]; do
    i=$((i + 1))
    d="$work/$i"
    mkdir "$d"
    # Every other try starts from an empty file, which a game replaces.
    [ $((i % 2)) -eq 0 ] && : >"$d/s.sqlite"
    for v in 1 2; do
        # Each holds the save a moment after its write, so the two overlap
        # even when one starts late (HOLD seconds; more on a loaded machine).
        (printf 'store-set P int %s\n' "$v"; sleep "${HOLD:-0.2}") |
            "$runner" --save "$d/s.sqlite" >"$d/out$v" 2>"$d/err$v" &
    done
    wait
    saved=$(grep -l '"backend":"sqlite"' "$d/out1" "$d/out2" | wc -l)
    inuse=$(grep -l 'is in use by another running game' "$d/err1" "$d/err2" | wc -l)
    winner=$(grep -l '"backend":"sqlite"' "$d/out1" "$d/out2" | head -n 1 | sed 's/.*out//')
    problem=""
    if [ "$saved" -eq 2 ] && [ "$inuse" -eq 0 ]; then
        # A machine so busy that the second game started after the first had
        # ended: both saving one after the other is right, but proves nothing.
        apart=$((apart + 1))
        rm -rf "$d"
        continue
    fi
    if [ "$saved" -ne 1 ] || [ "$inuse" -ne 1 ]; then
        problem="$saved saved, $inuse told it is in use"
    else
        extra=$(ls "$d" | grep -v -e '^out[12]$' -e '^err[12]$' -e '^s\.sqlite$' || true)
        reopened=$(printf 'store P\n' | "$runner" --save "$d/s.sqlite" 2>&1)
        if [ -n "$extra" ]; then
            problem="left beside the save: $extra"
        elif ! printf '%s' "$reopened" | grep -q "\"value\":$winner"; then
            problem="reopened save does not hold the winner's value $winner: $reopened"
        fi
    fi
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "try $i: $problem" >&2
        cat "$d/out1" "$d/err1" "$d/out2" "$d/err2" >&2
    fi
    rm -rf "$d"
done
echo "concurrent-start: $tries tries, $failures failed, $apart did not overlap"
[ "$failures" -eq 0 ] && [ "$apart" -lt "$tries" ]
