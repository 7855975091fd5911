#!/usr/bin/env python3
"""Checks that every #include in src/ points down the layers.

  platform/ modules, bottom up: base routines scene tweens physics animation
            camera ui store devices engine; a module includes itself and those
            below it, and nothing above platform/.
  level/    includes platform/ only.
  render/   includes platform/ and level/ only.
  game      (core/ player/ ... analytics/) includes platform/, level/ and game
            folders; never render/ or app/.
  app/      includes anything.

Usage: check-includes.py [SRC_DIR]        exit 0 when clean, 1 with one line per
                                          wrong include (file:line: what, why).
       check-includes.py --self-test SRC   plants wrong includes in a copy of SRC and
                                          exits 0 only if each one is caught.
"""
import os
import re
import shutil
import sys
import tempfile

PLATFORM_MODULES = ["base", "routines", "scene", "tweens", "physics", "animation",
                    "camera", "ui", "store", "devices", "engine"]
GAME_FOLDERS = ["core", "player", "carrying", "sites", "houses", "guidance", "camera",
                "feedback", "analytics"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """('platform', module) / ('level', None) / ('game', folder) / ... for a path under src/."""
    parts = path.split("/")
    top = parts[0]
    if top == "platform":
        return ("platform", parts[1] if len(parts) > 2 else None)
    if top in GAME_FOLDERS:
        return ("game", top)
    return (top, None)


def verdict(source, target):
    """None when `source` may include `target`, else the reason it may not."""
    (src_layer, src_mod), (dst_layer, dst_mod) = layer_of(source), layer_of(target)
    if src_layer == "app":
        return None
    if src_layer == "platform":
        if dst_layer != "platform":
            return "the engine layer never includes %s/" % target.split("/")[0]
        if src_mod not in PLATFORM_MODULES or dst_mod not in PLATFORM_MODULES:
            return "platform files live in one of the module folders"
        if PLATFORM_MODULES.index(dst_mod) > PLATFORM_MODULES.index(src_mod):
            return "platform/%s/ is above platform/%s/" % (dst_mod, src_mod)
        return None
    if src_layer == "level":
        return None if dst_layer in ("platform", "level") else "level/ includes only platform/"
    if src_layer == "render":
        ok = dst_layer in ("platform", "level", "render")
        return None if ok else "render/ includes only platform/ and level/"
    if src_layer == "game":
        if dst_layer in ("render", "app"):
            return "game code never includes %s/" % dst_layer
        return None
    return None


def check(src_dir):
    problems = []
    for root, _, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src_dir).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(src_dir, target)):
                        continue  # a system or third-party header
                    why = verdict(rel, target)
                    if why:
                        problems.append("%s:%d: includes %s: %s" % (rel, number, target, why))
    return problems


# (file to plant in, include planted, what it breaks)
PLANTS = [
    ("platform/base/math.cpp", "platform/scene/scene.h", "base/ reaching up to scene/"),
    ("platform/scene/scene.cpp", "platform/physics/physics.h", "scene/ reaching up to physics/"),
    ("platform/store/store.h", "core/game_manager.h", "the engine layer including game code"),
    ("level/registry.cpp", "player/player_controller.h", "level/ including game code"),
    ("core/game_manager.cpp", "app/game_types.h", "game code including app/"),
]


def self_test(src_dir):
    if check(src_dir):
        print("self-test: the tree itself is not clean; run without --self-test to see why")
        return 1
    failures = 0
    for host, planted, what in PLANTS:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "src")
            shutil.copytree(src_dir, copy)
            with open(os.path.join(copy, host), "a", encoding="utf-8") as f:
                f.write('\n#include "%s"\n' % planted)
            caught = any(p.startswith(host + ":") and planted in p for p in check(copy))
        print("self-test: %s: %s" % (what, "caught" if caught else "MISSED"))
        failures += not caught
    return 1 if failures else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--self-test":
        return self_test(sys.argv[2])
    src_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src_dir):
        print("check-includes: no such folder: %s" % src_dir, file=sys.stderr)
        return 2
    problems = check(src_dir)
    for p in problems:
        print(p)
    if problems:
        print("check-includes: %d include(s) point up the layers" % len(problems))
        return 1
    print("check-includes: every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
