#!/usr/bin/env python3
"""Soak run of a scene: the headless runner plays it for a long simulated time with a seeded
random input script over every action, key, pad button, the mouse and touches.

    tools/soak/soak.py [--minutes 60] [--seed 1] [--sim PATH] [--out DIR]
    tools/soak/soak.py --script-only FILE --minutes 60 --seed 1   # write the script, run nothing

The scene is run three times with the same script: 10 seconds (memory at start), a sixth of the
time and the whole time. The soak fails (exit 1) on a crash or a non-zero exit, a run that ends
early, an error-level log line that is not allowed (--allow REGEX), a dump that does not add up,
or peak memory of the whole run above the sixth's by more than --growth-mb. It prints one line.
docs/headless-runner.md has more.
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCREEN_W, SCREEN_H = 667, 375
FPS = 60

KEYS = (
    [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + [f"Alpha{i}" for i in range(10)]
    + "Return KeypadEnter Backspace Escape Space Tab Delete Insert Home End PageUp PageDown".split()
    + "LeftShift RightShift LeftControl RightControl LeftAlt RightAlt CapsLock".split()
    + "UpArrow DownArrow LeftArrow RightArrow".split()
    + [f"Keypad{i}" for i in range(10)]
    + "KeypadPlus KeypadMinus KeypadMultiply KeypadDivide KeypadPeriod".split()
    + "Minus Equals LeftBracket RightBracket Backslash Semicolon Quote BackQuote Comma Period Slash".split()
    + [f"F{i}" for i in range(1, 13)]
)
PAD_BUTTONS = (
    "South East West North LeftShoulder RightShoulder Back Start LeftStickPress RightStickPress "
    "Guide DpadUp DpadDown DpadLeft DpadRight Misc Paddle1 Paddle2 Paddle3 Paddle4"
).split()
MOUSE_BUTTONS = ["left", "right", "middle"]
MAX_FINGERS = 10


class Rng:
    """splitmix64: the same seed gives the same script on every machine and Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def unit(self):  # [0, 1)
        return (self.next() >> 11) / float(1 << 53)

    def below(self, n):
        return self.next() % n

    def chance(self, p):
        return self.unit() < p

    def pick(self, items):
        return items[self.below(len(items))]

    def weighted(self, table):
        total = sum(w for _, w in table)
        r = self.unit() * total
        for item, w in table:
            r -= w
            if r < 0:
                return item
        return table[-1][0]


def read_actions(assets):
    bindings = json.loads((Path(assets) / "Input" / "Bindings.json").read_text())
    buttons = [a["name"] for a in bindings["actions"] if a["type"] == "button"]
    vectors = [a["name"] for a in bindings["actions"] if a["type"] == "vector"]
    return buttons, vectors


def num(v):
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def generate(seed, frames, buttons, vectors):
    """The script's lines: every frame may bring events; whatever goes down is let go later (or in
    the same frame), so presses, holds, drags and multi-finger touches all happen."""
    rng = Rng(seed)
    later = {}  # frame -> events written after that frame's new ones

    def at(frame, line):
        if frame <= frames:
            later.setdefault(frame, []).append(line)

    def hold():  # frames until the release: 0 is a press and release in one frame
        return rng.pick([0, 1, 2, 3, 5, 8, 12, 20, 30, 45, 60, 90, 120, 180, 240])

    def pos():
        # mostly anywhere on the screen, sometimes on its edges and corners
        if rng.chance(0.1):
            return rng.pick([0, SCREEN_W - 1]), rng.pick([0, SCREEN_H - 1, rng.below(SCREEN_H)])
        return round(rng.unit() * (SCREEN_W - 1), 2), round(rng.unit() * (SCREEN_H - 1), 2)

    def vec():
        kind = rng.below(4)
        if kind == 0:
            return 0.0, 0.0
        if kind == 1:
            return rng.pick([(1, 0), (-1, 0), (0, 1), (0, -1)])
        if kind == 2:
            return rng.pick([(0.7071, 0.7071), (-0.7071, 0.7071), (0.7071, -0.7071), (-0.7071, -0.7071)])
        return rng.unit() * 2 - 1, rng.unit() * 2 - 1

    held_actions, held_keys, held_pads, held_mouse = set(), set(), set(), set()
    fingers = {}  # id -> last position
    lines = []
    events = 0

    def event(f, what):
        nonlocal events
        lines.append(f"{f} {what}")
        events += 1

    kinds = [
        ("action", 30), ("axis", 20), ("key", 14), ("pad", 10), ("stick", 4), ("trigger", 3),
        ("mouse", 10), ("scroll", 2), ("touch", 10),
    ]
    for f in range(1, frames + 1):
        n = 0
        if rng.chance(0.12):
            n = 1
        if rng.chance(0.015):
            n += 1 + rng.below(4)  # a burst in one frame
        for _ in range(n):
            kind = rng.weighted(kinds)
            if kind == "action":
                a = rng.pick(buttons)
                if a not in held_actions:
                    held_actions.add(a)
                    event(f, f"press {a}")
                    at(f + hold(), ("release", a))
            elif kind == "axis":
                a = rng.pick(vectors)
                x, y = vec()
                event(f, f"axis {a} {num(x)} {num(y)}")
                if (x, y) != (0, 0):
                    at(f + hold() + 1, ("axis0", a))
            elif kind == "key":
                k = rng.pick(KEYS)
                if k not in held_keys:
                    held_keys.add(k)
                    event(f, f"key down {k}")
                    at(f + hold(), ("keyup", k))
            elif kind == "pad":
                i = rng.below(len(PAD_BUTTONS))
                if i not in held_pads:
                    held_pads.add(i)
                    event(f, f"pad down {PAD_BUTTONS[i] if rng.chance(0.5) else i}")
                    at(f + hold(), ("padup", i))
            elif kind == "stick":
                x, y = vec()
                event(f, f"pad stick {rng.pick(['left', 'right'])} {num(x)} {num(y)}")
            elif kind == "trigger":
                event(f, f"pad trigger {rng.pick(['left', 'right'])} {num(rng.pick([0, 1, rng.unit()]))}")
            elif kind == "mouse":
                x, y = pos()
                b = rng.pick(MOUSE_BUTTONS) if rng.chance(0.3) else "left"
                if rng.chance(0.5) or b in held_mouse:
                    event(f, f"mouse move {num(x)} {num(y)}")
                else:
                    held_mouse.add(b)
                    event(f, f"mouse down {num(x)} {num(y)}" + ("" if b == "left" else f" {b}"))
                    d = hold()
                    for step in range(1, d, max(1, d // 4)):  # a drag on the way
                        at(f + step, ("mousemove",))
                    at(f + d, ("mouseup", b))
            elif kind == "scroll":
                event(f, f"scroll {rng.pick([-3, -1, 1, 2])}")
            elif kind == "touch":
                free = [i for i in range(MAX_FINGERS) if i not in fingers]
                if free and (len(fingers) < 3 or rng.chance(0.1)):
                    i = rng.pick(free)
                    fingers[i] = pos()
                    event(f, f"touch down {i} {num(fingers[i][0])} {num(fingers[i][1])}")
                    d = hold()
                    for step in range(1, d, max(1, d // 5)):
                        at(f + step, ("touchmove", i))
                    at(f + d, ("touchend", i))
        for what in later.pop(f, []):
            if what[0] == "release":
                held_actions.discard(what[1])
                event(f, f"release {what[1]}")
            elif what[0] == "axis0":
                event(f, f"axis {what[1]} 0 0")
            elif what[0] == "keyup":
                held_keys.discard(what[1])
                event(f, f"key up {what[1]}")
            elif what[0] == "padup":
                held_pads.discard(what[1])
                event(f, f"pad up {what[1]}")
            elif what[0] == "mousemove":
                x, y = pos()
                event(f, f"mouse move {num(x)} {num(y)}")
            elif what[0] == "mouseup":
                held_mouse.discard(what[1])
                x, y = pos()
                event(f, f"mouse up {num(x)} {num(y)}" + ("" if what[1] == "left" else f" {what[1]}"))
            elif what[0] == "touchmove" and what[1] in fingers:
                x, y = pos()
                fingers[what[1]] = (x, y)
                event(f, f"touch move {what[1]} {num(x)} {num(y)}")
            elif what[0] == "touchend" and what[1] in fingers:
                x, y = fingers.pop(what[1])
                event(f, f"touch {'cancel' if rng.chance(0.1) else 'up'} {what[1]} {num(x)} {num(y)}")
    header = [
        f"# soak input: seed {seed}, {frames} frames, {events} events (tools/soak/soak.py)",
        f"# actions: {' '.join(buttons)} (press/release); {' '.join(vectors)} (axis)",
    ]
    return header + lines, events


LEVEL_LINE = re.compile(r"^\[(debug|info|warning|error)\] (.*)$")
RAN_LINE = re.compile(r"^pawparade-sim: ran (\d+) frames")


def rss_mb(kb):
    return kb / 1024.0


def span(frames):
    s = frames / FPS
    return f"{s / 60:g} min" if s >= 60 else f"{s:g} s"


def run_sim(sim, args, allow):
    """Runs the runner with the console echo on, reading its log lines as they come (so nothing
    but counts and the unexpected errors is kept here); returns what it saw."""
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("SDL_FRAMEBUFFER_ACCELERATION", "0")
    started = time.monotonic()
    proc = subprocess.Popen([str(sim)] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                            text=True, errors="replace")
    seen = {"info": 0, "warning": 0, "error": 0, "debug": 0}
    unexpected, other, ran = [], [], None
    for line in proc.stderr:
        line = line.rstrip("\n")
        m = LEVEL_LINE.match(line)
        if m:
            seen[m.group(1)] += 1
            if m.group(1) == "error" and not any(a.search(m.group(2)) for a in allow):
                if len(unexpected) < 20:
                    unexpected.append(m.group(2))
                else:
                    unexpected[-1] = f"... and more ({seen['error']} error lines)"
            continue
        m = RAN_LINE.match(line)
        if m:
            ran = int(m.group(1))
        elif line.strip() and len(other) < 40:  # the runner's own complaints, a sanitizer's report
            other.append(line)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return {
        "status": proc.returncode,
        "seconds": time.monotonic() - started,
        "peak_kb": usage.ru_maxrss,
        "seen": seen,
        "unexpected": unexpected,
        "other": other,
        "ran": ran,
    }


def check_dump(path, result, log_lines):
    """The dump's log adds up: it holds the newest lines, counts every level, and its error count
    is what the console showed."""
    problems = []
    try:
        dump = json.loads(Path(path).read_text(errors="replace"))
    except (OSError, ValueError) as e:
        return [f"the dump {path} is unreadable: {e}"], {}
    counts, log, dropped = dump.get("logCounts", {}), dump.get("log", []), dump.get("logDropped")
    total = sum(counts.values())
    if log_lines and len(log) > log_lines:
        problems.append(f"the dump keeps {len(log)} log lines, more than {log_lines}")
    if dropped != total - len(log):
        problems.append(f"the dump counts {total} log lines, keeps {len(log)} and says {dropped} were dropped")
    for level in ("info", "warning", "error"):
        if counts.get(level) != result["seen"][level]:
            problems.append(f"the dump counts {counts.get(level)} {level} lines, the console showed "
                            f"{result['seen'][level]}")
    if dump.get("loadErrors"):
        problems.append(f"loading logged errors: {dump['loadErrors'][:3]}")
    return problems, counts


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--minutes", type=float, default=60, help="simulated minutes (default 60)")
    p.add_argument("--seed", type=int, default=1, help="seed of the script and of the game (default 1)")
    p.add_argument("--scene", default="GameScene")
    p.add_argument("--sim", default=os.environ.get("PAWPARADE_SIM", str(ROOT / "build/default/src/app/pawparade-sim")),
                   help="the runner (default $PAWPARADE_SIM, else build/default's)")
    p.add_argument("--assets", default=os.environ.get("PAWPARADE_ASSETS", str(ROOT / "assets")))
    p.add_argument("--log-lines", type=int, default=10000,
                   help="the runner's kept log (its --log-lines; default 10000, as the runner's)")
    p.add_argument("--out", help="keep the script and the dumps in this folder (default: a temp folder, removed)")
    p.add_argument("--growth-mb", type=float, default=8.0,
                   help="allowed growth of peak memory from a sixth of the run to its end (default 8 MB)")
    p.add_argument("--allow", action="append", default=[], metavar="REGEX",
                   help="an error line that is expected (repeatable)")
    p.add_argument("--expected", default=str(Path(__file__).with_name("expected-errors.txt")),
                   help="a file of expected error lines, one regular expression a line (default: "
                        "tools/soak/expected-errors.txt)")
    p.add_argument("--script-only", metavar="FILE", help="write the input script to FILE and stop")
    o = p.parse_args()

    frames = int(round(o.minutes * 60 * FPS))
    if frames < 6 * FPS:
        p.error("--minutes must give at least 6 seconds")
    buttons, vectors = read_actions(o.assets)
    lines, events = generate(o.seed, frames, buttons, vectors)
    if o.script_only:
        Path(o.script_only).write_text("\n".join(lines) + "\n")
        print(f"soak: wrote {o.script_only}: {events} events over {frames} frames (seed {o.seed})")
        return 0
    if not Path(o.sim).is_file():
        print(f"soak: no runner at {o.sim} (build it, or give --sim)", file=sys.stderr)
        return 1
    patterns = list(o.allow)
    if o.expected:
        for n, line in enumerate(Path(o.expected).read_text().splitlines(), 1):
            if line.strip() and not line.lstrip().startswith("#"):
                patterns.append(line.strip())
    allow = []
    for a in patterns:
        try:
            allow.append(re.compile(a))
        except re.error as e:
            p.error(f"expected error {a!r} is not a regular expression: {e}")

    with tempfile.TemporaryDirectory(prefix="pawparade-soak-") as temp:
        out = Path(o.out) if o.out else Path(temp)
        out.mkdir(parents=True, exist_ok=True)
        script = out / f"soak-{o.seed}.input"
        script.write_text("\n".join(lines) + "\n")
        runs = []
        failures = []
        for label, n in (("start", min(600, frames)), ("sixth", frames // 6), ("whole", frames)):
            dump = out / f"dump-{n}.json"
            data = out / f"data-{n}"
            shutil.rmtree(data, ignore_errors=True)  # a fresh store: a save left by an earlier soak changes the play
            data.mkdir()
            args = ["--scene", o.scene, "--assets", o.assets, "--frames", str(n), "--seed", str(o.seed),
                    "--input", str(script), "--data-dir", str(data), "--dump", str(dump),
                    "--log-lines", str(o.log_lines)]
            r = run_sim(o.sim, args, allow)
            r["frames"], r["label"] = n, label
            runs.append(r)
            where = f"{label} run ({n} frames)"
            said = "".join("\n  " + line for line in r["other"])
            if r["status"] < 0:
                failures.append(f"{where} crashed: {signal.Signals(-r['status']).name}" + said)
            elif r["status"] != 0:
                failures.append(f"{where} exited {r['status']}" + said)
            elif r["ran"] != n:
                failures.append(f"{where} ended at frame {r['ran']}")
            else:
                problems, r["counts"] = check_dump(dump, r, o.log_lines)
                failures += [f"{where}: {why}" for why in problems]
            failures += [f"{where}: unexpected error: {e}" for e in r["unexpected"]]
            if failures:
                break
        if not failures:
            growth = rss_mb(runs[2]["peak_kb"] - runs[1]["peak_kb"])
            if growth > o.growth_mb:
                failures.append(f"peak memory grew by {growth:.1f} MB from {runs[1]['frames']} to {frames} frames "
                                f"(bound {o.growth_mb:g} MB)")
        last = runs[-1]
        mem = ", ".join(f"{rss_mb(r['peak_kb']):.1f} MB at {span(r['frames'])}" for r in runs)
        counts = last.get("counts") or last["seen"]
        expected = last["seen"]["error"] - len(last["unexpected"])
        print(f"soak: {o.scene}, {last['frames']} frames ({span(last['frames'])} simulated, seed "
              f"{o.seed}, {events} input events) in {last['seconds']:.1f} s; peak memory {mem} "
              f"(bound +{o.growth_mb:g} MB); {sum(counts.values())} log lines ({counts.get('warning', 0)} warnings, "
              f"{counts.get('error', 0)} errors, {expected} of them expected): " + ("ok" if not failures else "FAILED"))
        for f in failures:
            print(f"soak: {f}", file=sys.stderr)
        if failures and not o.out:
            keep = Path(tempfile.mkdtemp(prefix="pawparade-soak-failed-"))
            shutil.copy(script, keep / script.name)
            print(f"soak: the script is kept in {keep / script.name}", file=sys.stderr)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
