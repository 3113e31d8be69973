#!/usr/bin/env python3
"""The herd: the animals 23-100 that join in groups across the world.

One table (GROUPS) says who stands where and what opens the offer; from it this script writes
  - a voice recipe per animal (tools/soundsynth/recipes/voices/HerdNN.sound), varied in pitch and
    timbre by the animal's body shape, so a group never sounds alike;
  - the scene objects of each group (a JSON file per region, pasted into GameScene.json with
    --scene, which replaces the block between the "herd" markers in each region).
The field looks, portraits and battle pictures come from the art tool's animal generator
(art/animals/generated.art, tools/pixelart/animals.cpp); the names are the table's animal<id> rows.

  tools/herd/herd.py            # remakes the voice recipes
  tools/herd/herd.py --scene [F] # also rewrites the herd blocks of the game scene (or of F)
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]

# flag, region, the flag (or flags, all of them) that opens the offer, where the lead stands,
# the animals (the first one speaks and gets the name plate)
GROUPS = [
    (118, "Map", [43], (-260, -120), [23, 24, 25, 26]),
    (119, "Map", [41], (-544, 328), [27, 28, 29, 30]),
    (120, "SwitchHouse", [44], (1400, -220), [31, 32, 33, 34]),
    (121, "SwitchHouse", [46], (1544, 234), [35, 36, 37, 38]),
    (122, "ThunderField", [50], (-1312, -88), [39, 40, 41, 42]),
    (123, "ThunderField", [52], (-1860, -80), [43, 44, 45, 46]),
    (124, "Forest", [55], (-52, -844), [47, 48, 49, 50]),
    (125, "Forest", [59], (-184, -1372), [51, 52, 53, 54]),
    (126, "Arcade", [61], (96, 840), [55, 56, 57, 58]),
    (127, "Arcade", [15], (184, 896), [59, 60, 61, 62]),
    (128, "Arcade", [63], (-224, 840), [63, 64, 65, 66]),
    (130, "BeeGarden", [64], (1316, -964), [67, 68, 69, 70, 10]),
    (131, "BeeGarden", [65], (1820, -900), [71, 72, 73, 74]),
    (132, "Lake", [66], (-1472, -1076), [75, 76, 77, 78, 11]),
    (133, "Lake", [67], (-1948, -1144), [79, 80, 81, 82]),
    (134, "LabHall", [75], (-720, 980), [83, 84, 85, 86]),
    (135, "LabHall", [76], (-1480, 990), [87, 88, 89]),
    (136, "LabWest", [71], (-2040, 1300), [90, 91, 92]),
    (137, "Arena", [113], (2728, 208), [93, 94, 95, 96]),
    (138, "Arena", [114], (3084, 44), [97, 98, 99]),
    # the special one: the board, the dial and the jewel lock all solved
    (139, "LabHall", [72, 76, 77], (-1400, 1450), [100]),
]

# animals of other regions that came without a voice of their own get one from here too
# (10 and 11 had no step that offered them either: they walk with the Bee garden's and the
# Lake's first groups)
VOICED_ALSO = [12, 13, 14, 15]

SPACING = 36  # units between the animals of a group, side by side: a walk frame is 32 wide

NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def note(semitone):
    """A note name from semitones above C5."""
    octave, step = divmod(semitone, 12)
    return f"{NOTES[step]}{5 + octave}"


def voice_recipe(animal):
    # shape follows id % 4 in the art generator: round, tall, long, bird
    shape = animal % 4
    base = (animal * 5) % 12  # C5 .. B5, neighbours a fourth apart
    wave, extra = [("triangle", "tremolo 7 0.25"), ("sine", "vibrato 9 0.5"),
                   ("square 0.35", "lowpass 2200 900 2"), ("sine", "vibrato 14 0.9")][shape]
    lengths = [(0.1, 0.13), (0.12, 0.16), (0.09, 0.12), (0.06, 0.08)][shape]
    up = (animal // 4) % 2 == 0  # half rise at the end, half fall
    a, b = base, base + (4 if up else -3)
    first = f"{note(a + 7)}>{note(a)}:{lengths[0]}"
    second = f"{note(b)}>{note(b + 5)}:{lengths[1]}" if up else f"{note(b + 7)}>{note(b + 2)}:{lengths[1]}"
    return "\n".join([
        f"# Herd{animal:02d}, the voice of animal {animal}: made by tools/herd/herd.py.",
        f"sound Herd{animal:02d}",
        "kind voice",
        "peak 0.7",
        "",
        "voice call",
        f"  wave {wave}",
        "  envelope 0.005 0.05 0.6 0.05",
        "  volume 0.5",
        f"  {extra}",
        f"  notes {first} r:0.03 {second}",
        "",
    ])


def member_offsets(count):
    return [((i + 1) // 2) * SPACING * (1 if i % 2 else -1) for i in range(count)]


def obj(name, **kw):
    o = {"name": name}
    o.update(kw)
    return o


def group_objects(flag, region, needs, pos, animals):
    x, y = pos
    herd = f"{region}/Herd{flag}"
    talk = f"{region}/Herd{flag}Talk"
    lead = animals[0]
    offsets = member_offsets(len(animals))
    special = len(needs) > 1
    first = f"{talk}/Check" if special else f"{talk}/Hello"
    check = [0, flag] if special else [0, needs[0], flag]
    ctrl = [first, first] if special else [f"{talk}/Wait", first, first]
    children = [
        obj("Shadow", position=[0, 1, 1], components=[{"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Field/Shadow", "sortingOrder": -1}}]),
        obj("Bubble", active=False, position=[12, 36], components=[{"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Field/TalkBubble", "sortingOrder": 30}}]),
    ]
    for animal, dx in zip(animals[1:], offsets[1:]):
        children.append(obj(f"Animal{animal}", position=[dx, 0], components=[
            {"type": "Engine.SpriteRenderer", "fields": {"sprite": f"Animals/{animal}/Walk#idle_D_0"}},
            {"type": "Engine.Animator", "fields": {"controller": f"Animals/{animal}/Walk", "defaultState": "Idle_D"}}],
            children=[obj("Shadow", position=[0, 1, 1], components=[{"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Field/Shadow", "sortingOrder": -1}}])]))
    stand = obj(f"Herd{flag}", position=[x, y], components=[
        {"type": "Engine.Rigidbody2D", "fields": {"bodyType": "Static"}},
        {"type": "Engine.BoxCollider2D", "fields": {"size": [24, 14], "offset": [0, 4]}},
        {"type": "Engine.BoxCollider2D", "fields": {"size": [72, 72], "offset": [0, 8], "isTrigger": True}},
        {"type": "Events.EventSelector", "fields": {"checkFlagNum": check, "eventCtrl": ctrl,
                                                    "activeObj": [None] * len(check),
                                                    "passiveObj": [None] * (len(check) - 1) + [herd],
                                                    "hukidashi": f"{herd}/Bubble"}},
        {"type": "Engine.SortingGroup", "fields": {"sortingOrder": 0}},
        {"type": "Engine.SpriteRenderer", "fields": {"sprite": f"Animals/{lead}/Walk#idle_D_0"}},
        {"type": "Engine.Animator", "fields": {"controller": f"Animals/{lead}/Walk", "defaultState": "Idle_D"}},
        {"type": "Map.HeightSorter"}], children=children)

    def step(name, component, fields, **kw):
        return obj(name, active=False, components=[{"type": component, "fields": fields}], **kw)

    steps = []
    if special:
        steps.append(step("Check", "Events.FlagJudgmentController", {"JudgeType": "Flags", "checkIds": needs,
                                                                     "trueEventCtrl": f"{talk}/Hello", "falseEventCtrl": f"{talk}/Wait"}))
    steps += [
        step("Wait", "Events.MessageEventController", {"faceID": lead, "messagesKey": [f"talk_herd{flag}_wait"], "choiceTextsKey": [], "eventCtrl": [f"{talk}/End"]}),
        step("Hello", "Events.MessageEventController", {"faceID": lead, "messagesKey": [f"talk_herd{flag}_offer"], "choiceTextsKey": ["button17", "button18"],
                                                        "eventCtrl": [f"{talk}/JoinMoment", f"{talk}/No", f"{talk}/No"]}),
        step("JoinMoment", "Events.CameraEventController", {"targetObj": herd, "breakTime": 3, "eventCtrl": f"{talk}/Join{lead}", "joined": lead, "joinedAnimal": herd}),
    ]
    # one join step per animal, all in one chain: the group walks off together
    for i, (animal, dx) in enumerate(zip(animals, offsets)):
        after = f"{talk}/Join{animals[i + 1]}" if i + 1 < len(animals) else f"{talk}/Done"
        fields = {"animalID": animal, "eventCtrl": after}
        if i == 0:
            fields["passiveObj"] = herd
        steps.append(step(f"Join{animal}", "Events.AnimalJoinEventController", fields, position=[x + dx, y]))
    steps += [
        step("Done", "Events.EndEventController", {"onFrag": flag}),
        step("No", "Events.MessageEventController", {"faceID": lead, "messagesKey": ["talk_herd_later"], "choiceTextsKey": [], "eventCtrl": [f"{talk}/End"]}),
        step("End", "Events.EndEventController", {}),
    ]
    return [stand, obj(f"Herd{flag}Talk", children=steps)]


def scene_block(region):
    lines = [f"      // herd: the groups of animals that join here (tools/herd/herd.py --scene writes this block)"]
    for g in GROUPS:
        if g[1] == region:
            for o in group_objects(*g):
                lines.append("      " + json.dumps(o, ensure_ascii=False) + ",")
    lines.append("      // herd end")
    return "\n".join(lines)


def write_scene(path):
    text = path.read_text()
    for region in sorted({g[1] for g in GROUPS}):
        begin = f"      // herd: the groups of animals that join here"
        head = f'    {{"name": "{region}",'
        start = text.index(head)
        # the region's children start on the next line that opens "children"
        kids = text.index('"children": [', start) + len('"children": [')
        nl = text.index("\n", kids) + 1
        end_mark = "      // herd end\n"
        if text.startswith(begin, nl):
            end = text.index(end_mark, nl) + len(end_mark)
            text = text[:nl] + scene_block(region) + "\n" + text[end:]
        else:
            text = text[:nl] + scene_block(region) + "\n" + text[nl:]
    path.write_text(text)


def main():
    voices = ROOT / "tools/soundsynth/recipes/voices"
    for animal in VOICED_ALSO + [a for g in GROUPS for a in g[4]]:
        (voices / f"Herd{animal:02d}.sound").write_text(voice_recipe(animal))
    if "--scene" in sys.argv:
        at = sys.argv.index("--scene") + 1
        write_scene(pathlib.Path(sys.argv[at]) if at < len(sys.argv) else ROOT / "assets/Scenes/GameScene.json")


if __name__ == "__main__":
    main()
