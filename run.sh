#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its window.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

game=build/default/src/app/game/pawparade
sim=build/default/src/app/pawparade-sim
# The game starts in its game scene; another scene may be named first: ./run.sh TalkDemo
scene=GameScene
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  scene=$1
  shift
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$scene" "$@"
fi

echo "run.sh: no display here, so no window can open. To see the window, run it under a display:"
echo "  xvfb-run -a $game $scene"
out=build/default/run
mkdir -p "$out"
if [ "$scene" = GameScene ] && [ $# -eq 0 ]; then
  # Without a display, play the scripted first visit: a new game, a talk and a save, then a
  # second start of the program that continues from the save.
  rm -rf "$out/data"
  echo "run.sh: playing the scripted first visit in the headless runner (pictures in $out)."
  "$sim" --scene GameScene --frames 640 --input assets/Scenes/Scripts/GameScene.input --data-dir "$out/data" \
    --screenshot "25:$out/title.png" --screenshot "200:$out/field.png" --screenshot "320:$out/talk.png" \
    --dump "$out/first.json"
  "$sim" --scene GameScene --frames 150 --input assets/Scenes/Scripts/GameSceneContinue.input --data-dir "$out/data" \
    --screenshot "140:$out/continued.png" --dump "$out/continued.json"
  echo "run.sh: title.png, field.png, talk.png and continued.png are in $out; the state and log in its .json files"
else
  echo "run.sh: running the $scene scene in the headless runner instead (120 frames, a picture of the last)."
  "$sim" --scene "$scene" --frames 120 --screenshot "120:$out/$scene.png" --dump "$out/$scene.json" "$@"
  echo "run.sh: the picture is $out/$scene.png; the state and log are in $out/$scene.json"
fi
