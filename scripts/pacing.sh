#!/bin/sh
# Pacing report: the game time at which each tutorial step and site is reached,
# for the autopilot and for the autopilot at a person's pace (a reaction pause
# before each task and a gentler stick), each on a fresh save.
#   scripts/pacing.sh [game seconds, default 3600]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runner="$root/build/default/src/app/thumbtown-headless"
seconds=${1:-3600}
[ -x "$runner" ] || { echo "pacing: build first (cmake --build --preset default)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$runner" --memory-store --bot-seconds "$seconds" > "$out/bot.txt" 2>&1 &
"$runner" --memory-store --bot-seconds "$seconds" --bot-human > "$out/human.txt" 2>&1 &
wait
python3 - "$out/bot.txt" "$out/human.txt" <<'PY'
import re, sys
def read(path):
    times = {}
    for line in open(path):
        m = re.match(r'bot: \[\s*([0-9.]+) s\] (tutorial step \d+|built site "[^"]+"|plot \S+: house finished)', line)
        if m and m.group(2) not in times:
            times[m.group(2)] = float(m.group(1))
    summary = [l.strip() for l in open(path) if l.startswith('summary:')]
    return times, summary[-1] if summary else 'no summary'
bot, bs = read(sys.argv[1])
human, hs = read(sys.argv[2])
def order(k):
    m = re.match(r'tutorial step (\d+)', k)
    return (min(bot.get(k, 1e9), human.get(k, 1e9)), int(m.group(1)) if m else -1)
keys = sorted(set(bot) | set(human), key=order)
fmt = lambda t: '%7.1f s %5.1f min' % (t, t / 60) if t is not None else '%15s' % '-'
print('%-40s %-17s %-17s' % ('milestone', 'bot', 'person-paced'))
for k in keys:
    print('%-40s %s   %s' % (k, fmt(bot.get(k)), fmt(human.get(k))))
print('bot:    ' + bs)
print('person: ' + hs)
PY
