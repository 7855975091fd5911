#!/usr/bin/env python3
"""Kills the headless game at random moments of the autopilot's play and checks
that each restart resumes where it was.

Each round lets the autopilot play on the same save file and kills the runner
(SIGKILL, not a clean exit) after a random stretch of game time, read from what
it prints as it plays, so that the kills fall all over the game however fast
the machine runs it (and never later than --longest real seconds). The save is
then read, the game is started on it without input for a few frames, and every
stored value must still be there with the same value, and the money and the
tutorial step the game shows must be the stored ones. After the last kill the
autopilot plays on from there to the end, which must finish the tutorial with
every site built.

  scripts/kill-restart.py [--kills 20] [--seed 1] [--game-seconds 1300] [--no-finish] [--runner PATH]
"""
import argparse
import json
import os
import random
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_commands(runner, save, commands):
    p = subprocess.run([runner, "--save", save], input="\n".join(commands) + "\n",
                       capture_output=True, text=True, timeout=120)
    if p.returncode != 0:
        raise RuntimeError("runner failed (%d): %s" % (p.returncode, p.stderr[-2000:]))
    return [json.loads(line) for line in p.stdout.splitlines() if line.startswith("{")]


def dump(runner, save):
    answers = run_commands(runner, save, ["store-dump"])
    return {e["key"]: e["value"] for e in answers[0]["entries"]}


def unwritten_keys(stored):
    """The rows of the key table (src/core/save_keys.h) that no stored key fits."""
    import re
    table = open(os.path.join(ROOT, "src/core/save_keys.h")).read()
    rows = re.findall(r'SaveKeyRule\{SaveKey::(\w+), "([^"]*)"', table)
    missing = []
    for name, pattern in rows:
        parts = re.split(r"\{[^}]*\}", pattern)
        regex = "^" + ".+".join(re.escape(p) for p in parts) + "$"
        if not any(re.match(regex, key) for key in stored):
            missing.append("%s (%s)" % (name, pattern))
    return missing


def play_for(runner, save, game_seconds, longest, rng):
    """Lets the autopilot play until it has played `game_seconds` (or `longest`
    real seconds have passed, or it ended), then kills it; its output."""
    play = subprocess.Popen([runner, "--save", save, "--bot-seconds", "86400", "--bot-trace"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    fd = play.stdout.fileno()
    out, start, reached, ended = b"", time.time(), 0.0, False
    while not ended and reached < game_seconds and time.time() - start < longest:
        ready, _, _ = select.select([fd], [], [], 0.02)
        if not ready:
            continue
        chunk = os.read(fd, 65536)
        ended = not chunk
        out += chunk
        times = re.findall(rb"^(?:bot|trace): \[\s*([0-9.]+) s\]", out, re.M)
        if times:
            reached = float(times[-1])
    time.sleep(rng.uniform(0, 0.03))  # a moment between two saves, not at a printed one
    if play.poll() is None:
        play.send_signal(signal.SIGKILL)
    rest, _ = play.communicate()
    return (out + rest).decode(errors="replace"), reached


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kills", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--longest", type=float, default=5, help="real seconds of play at most per round")
    ap.add_argument("--game-seconds", type=float, default=1300,
                    help="game seconds the whole game takes the autopilot, over which the kills spread")
    ap.add_argument("--no-finish", action="store_true", help="skip the final play to the end")
    ap.add_argument("--runner", default=os.path.join(ROOT, "build/default/src/app/thumbtown-headless"))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    failures = []
    with tempfile.TemporaryDirectory(prefix="thumbtown_kill_") as folder:
        save = os.path.join(folder, "save.sqlite")
        for round_ in range(1, args.kills + 1):
            wait = rng.uniform(1, 2 * args.game_seconds / args.kills)
            out, played = play_for(args.runner, save, wait, args.longest, rng)
            milestones = [l for l in out.splitlines() if l.startswith("bot: [")]
            before = dump(args.runner, save)
            answers = run_commands(args.runner, save, [
                "step 10",
                "get GameManager GameManager resourcesManager.moneyCount",
                "get Tutorial TutorialController activeTutorialIndex",
                "store-dump"])
            money = answers[1].get("value")
            step = answers[2].get("value")
            after = {e["key"]: e["value"] for e in answers[3]["entries"]}
            lost = sorted(k for k in before if after.get(k) != before[k])
            problems = []
            if lost:
                problems.append("changed or lost: " + ", ".join(
                    "%s %r -> %r" % (k, before[k], after.get(k)) for k in lost[:8]))
            if money != before.get("moneyCount", money):
                problems.append("money shown %r, stored %r" % (money, before.get("moneyCount")))
            if "activeTutorialIndex" in before and step != before["activeTutorialIndex"]:
                problems.append("tutorial step shown %r, stored %r" % (step, before["activeTutorialIndex"]))
            last = milestones[-1][5:] if milestones else "(no milestone yet)"
            print("kill %2d after %6.1f s of play: %d keys, money %s, tutorial step %s; last: %s%s" % (
                round_, played, len(before), before.get("moneyCount", 0),
                before.get("activeTutorialIndex", 0), last,
                "" if not problems else "\n   FAULT: " + "; ".join(problems)))
            sys.stdout.flush()
            if problems:
                failures.append(round_)
        if not args.no_finish:
            p = subprocess.run([args.runner, "--save", save, "--bot-seconds", "7200"],
                               capture_output=True, text=True, timeout=600)
            summary = [l for l in p.stdout.splitlines() if l.startswith("summary:")]
            print("played on to the end: " + (summary[-1] if summary else "no summary"))
            if not summary or "tutorial step 20" not in summary[-1] or "sites built 4/4" not in summary[-1]:
                failures.append("finish")
        if not args.no_finish:
            unwritten = unwritten_keys(dump(args.runner, save))
            # Listed, not failed: some rows are only ever read (the loop counts),
            # or written by choices the autopilot does not make (the settings).
            # The SaveKeyCoverage test fails on any row outside its list of those.
            print("save keys of the key table never written (%d): %s" % (
                len(unwritten), ", ".join(unwritten) or "none"))
    print("kill-restart: %d kills, %s" % (args.kills, "all resumed" if not failures else "faults in %s" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
