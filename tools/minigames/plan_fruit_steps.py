#!/usr/bin/env python3
"""Plans the basket's steps of a scripted falling-fruit play (assets/Scenes/Scripts/FruitWin.input).

The items fall in the same columns at the same frames however the basket moves (the spawner is
the only thing drawing from the world's generator during the game), so a first run that leaves
the basket alone tells where everything falls. Run it with the script's opening part only and
keep every log line, then plan:

    pawparade-sim --scene GameScene --frames 4400 --seed 1 --input opening.input \
        --data-dir DIR --dump first.json --log-lines 0
    tools/minigames/plan_fruit_steps.py first.json opening.input FruitWin.input

The spawner logs "Fruit K in column C at frame F" (a debug line). An item reaches the top of the
basket some 80 frames after it is made (150 units a second over about 195 units); the basket is
put in the item's column a few frames before that and kept there a few after. A step is a push
of the stick and its return to the middle: one column every two frames. The plan catches the
most fruit it can while never standing in a burr's column as it comes down.
"""
import json
import re
import sys

ARRIVE = 80                      # frames from an item's making to the basket's top
HOLD_BEFORE, HOLD_AFTER = 3, 8   # frames the basket waits in the column round that
BURR_BEFORE, BURR_AFTER = 6, 16  # frames a burr's column is kept clear round its arrival
LONGEST_GAP = 240                # frames between two planned catches, at most


def spawns(dump_path):
    out = []
    for line in json.load(open(dump_path))["log"]:
        m = re.match(r"Fruit (\d) in column (-?\d+) at frame (\d+)", line["text"])
        if m:
            out.append((int(m.group(3)), int(m.group(2)), int(m.group(1))))
    return out


def plan(items):
    fruits = [(f + ARRIVE, c) for f, c, k in items if k != 3]
    burr_cells = {(f + ARRIVE + d, c) for f, c, k in items if k == 3 for d in range(-BURR_BEFORE, BURR_AFTER + 1)}
    game_start = items[0][0] - 60

    def steps(c0, t0, c1, t1):
        """The pushes that take the basket from column c0 (held round t0) to c1 (held round t1)
        without meeting a burr, or None."""
        n = abs(c1 - c0)
        lo, hi = t0 + HOLD_AFTER, t1 - HOLD_BEFORE - 2 * n
        if hi < lo:
            return None
        for depart in sorted({lo, hi, (lo + hi) // 2} | set(range(lo, hi + 1, max(3, (hi - lo) // 8)))):
            col, pushes = c0, []
            for f in range(t0 - HOLD_BEFORE, t1 + HOLD_AFTER + 1):
                if f >= depart and col != c1 and (f - depart) % 2 == 0:
                    col += 1 if c1 > col else -1
                    pushes.append((f, 1 if c1 > c0 else -1))
                if (f, col) in burr_cells:
                    break
            else:
                return pushes
        return None

    best = [None] * len(fruits)  # (catches, previous, pushes)
    for i, (t, c) in enumerate(fruits):
        options = []
        first = steps(0, max(t - 200, game_start + HOLD_BEFORE), c, t)
        if first is not None:
            options.append((1, -1, first))
        for j in range(i):
            tj, cj = fruits[j]
            if best[j] is None or tj >= t or t - tj > LONGEST_GAP:
                continue
            p = steps(cj, tj, c, t)
            if p is not None:
                options.append((best[j][0] + 1, j, p))
        if options:
            best[i] = max(options, key=lambda o: o[0])
    last = max(range(len(fruits)), key=lambda k: best[k][0] if best[k] else -1)
    print(f"{best[last][0]} of {len(fruits)} fruit planned", file=sys.stderr)
    pushes = []
    while last >= 0:
        pushes = best[last][2] + pushes
        last = best[last][1]
    return pushes


def main():
    dump, opening, out = sys.argv[1:4]
    lines = open(opening).read().splitlines()
    lines.append("# the game: the basket's steps, one column each (press, then the stick back to the middle)")
    for f, dx in plan(spawns(dump)):
        lines += [f"{f} axis Move {dx} 0", f"{f + 1} axis Move 0 0"]
    open(out, "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
