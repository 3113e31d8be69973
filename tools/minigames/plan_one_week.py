#!/usr/bin/env python3
"""Writes the input-script lines that play a one-week battle's commands.

    tools/minigames/plan_one_week.py START PLAN

START is the frame whose select press starts the battle from the window's title; PLAN is one
letter per turn from turn 1 on: A attack, C charge, G guard. The window's clock is followed as the
game runs it (float steps of 1/60 s, four beats a turn, faster from turn 5 up to triple at 15),
and each command is pressed on the stick a few frames after the turn before met its own at the
third beat. A press is left out when the command is already selected, including the charge the
window falls back to once an attack has spent the last charge.
"""
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def main():
    start_frame, plan = int(sys.argv[1]), sys.argv[2]
    dt = f32(1.0 / 60.0)
    timer, lap, turn, frame = f32(4), 3, 0, start_frame
    third, starts = {}, {0: start_frame + 1}
    while turn <= len(plan):
        frame += 1
        speed = min(max(f32(f32(0.2) * turn), 1.0), 3.0)
        if timer > 0:
            timer = f32(timer - f32(dt * speed))
            if timer <= lap:
                if lap == 1:
                    third[turn] = frame
                lap -= 1
        else:
            timer, lap, turn = f32(4), 3, turn + 1
            starts[turn] = frame
    keys = {'A': '0 1', 'C': '-1 0', 'G': '0 -1'}
    selected, spent = 'G', False
    for k, command in enumerate(plan, 1):
        if selected == 'A' and spent:
            selected = 'C'  # no charge left: the window selects charge by itself
        spent = command == 'A'
        if command == selected:
            continue
        at = (third[k - 1] if k > 1 else starts[1]) + 4
        if at + 2 >= third[k] - 2:
            sys.exit(f'turn {k} is too short to change the command')
        print(f'{at} axis Move {keys[command]}')
        print(f'{at + 2} axis Move 0 0')
        selected = command
    print(f'# the last turn ends at frame {starts.get(len(plan) + 1)}', file=sys.stderr)


if __name__ == '__main__':
    main()
