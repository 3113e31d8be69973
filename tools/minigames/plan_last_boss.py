#!/usr/bin/env python3
"""Plans the commands of a scripted last-battle play (assets/Scenes/Scripts/LastBoss*.input).

The battle logs where it stands each time the player is asked again ("LastBoss command at frame
F: life L, charge P; boss life B, charge C"), and the boss's answers follow from that state and
the battle's own seeded draws. So the script is found one command at a time: run the runner up
to the next command, read the state, answer it with a rule, run again. A change to anything the
world draws or does before the battle, or to the battle's rules, means planning again:

    tools/minigames/plan_last_boss.py --rule win --animals 100 opening.input > LastBossWin.input
    tools/minigames/plan_last_boss.py --rule lose --animals 1 opening.input > LastBossLose.input

opening.input holds the script's lines up to the battle (continue, the walk to Nox, its pages);
what follows the battle (the pages after it, the credits) is added by hand. The save is the one
tests/app/castle_play_test.cpp writes: below the throne at (0, 3430), flags 43, 60, 87 and 107,
animals 1 to N in the line, English texts.

Rules: "win" attacks with a charge (once the boss is down to its last 100 lives only while the
boss holds no charge, as only then may it charge into the attack), guards while the boss holds a
charge, and charges otherwise; "lose" pulls the silly face every turn.
"""
import argparse
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

STICK = {0: "0 1", 1: "-1 0", 2: "0 -1", 3: "1 0"}  # up attack, left charge, down guard, right face
STATE = re.compile(r"LastBoss command at frame (\d+): life (\d+), charge (\d+); boss life (\d+), charge (\d+)")


def write_save(folder, animals):
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "preferences.sqlite3"))
    db.execute("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value BLOB)")
    values = {"ST": 1, "PSPX": 0.0, "PSPY": 3430.0, "language": 2}
    values.update({"F%d" % f: 1 for f in (43, 60, 87, 107)})
    values.update({"P%d" % p: p for p in range(1, animals + 1)})
    db.executemany("INSERT OR REPLACE INTO preferences VALUES (?, ?)", values.items())
    db.commit()
    db.close()


def commands(sim, lines, frames, animals, work):
    script = os.path.join(work, "plan.input")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    write_save(data, animals)
    dump = os.path.join(work, "dump.json")
    subprocess.run([sim, "--scene", "GameScene", "--frames", str(frames), "--seed", "1", "--input", script,
                    "--data-dir", data, "--dump", dump, "--log-lines", "0"], check=True, capture_output=True)
    with open(dump) as f:
        log = json.load(f)["log"]
    return [tuple(map(int, m.groups())) for m in (STATE.match(l["text"]) for l in log) if m]


def answer(rule, player_charge, boss_life, boss_charge):
    if rule == "lose":
        return 3
    if boss_life > 100:
        return 0 if player_charge >= 1 else (2 if boss_charge >= 1 else 1)
    return 0 if (player_charge >= 1 and boss_charge == 0) else (2 if boss_charge >= 1 else 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("opening")
    parser.add_argument("--rule", choices=["win", "lose"], default="win")
    parser.add_argument("--animals", type=int, default=100)
    parser.add_argument("--sim", default="build/default/src/app/pawparade-sim")
    parser.add_argument("--turns", type=int, default=1000)
    args = parser.parse_args()
    with open(args.opening) as f:
        lines = f.read().splitlines()
    selected, frame = 1, 0  # the battle opens on the charge
    with tempfile.TemporaryDirectory() as work:
        for _ in range(args.turns):
            newer = []
            for ahead in (3000, 6000):  # a turn with every animal striking lasts some 830 frames
                newer = [c for c in commands(args.sim, lines, frame + ahead, args.animals, work) if c[0] > frame]
                if newer:
                    break
            if not newer:
                sys.exit("no command came after frame %d" % frame)
            at, life, charge, boss_life, boss_charge = newer[0]
            print("# frame %d: life %d, charge %d; boss life %d, charge %d" % newer[0], file=sys.stderr)
            if life <= 0 or boss_life <= 0:
                break
            target = answer(args.rule, charge, boss_life, boss_charge)
            if selected == 0 and charge <= 0:
                selected = 1  # the attack without a charge moves to the charge by itself
            t = at + 6
            if target != selected:
                lines += ["%d axis Move %s" % (t, STICK[target]), "%d axis Move 0 0" % (t + 2)]
                t += 6
            lines += ["%d press Check" % t, "%d release Check" % (t + 1)]
            selected, frame = target, at
    print("\n".join(lines))


if __name__ == "__main__":
    main()
