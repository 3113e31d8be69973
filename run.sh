#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its window.
# PAWPARADE_BUILD names another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
build=${PAWPARADE_BUILD:-build/default}
cmake --preset default -B "$build" >/dev/null
cmake --build "$build"

game=$build/src/app/game/pawparade
sim=$build/src/app/pawparade-sim
scripts=assets/Scenes/Scripts
# The game starts in its splash, which goes on to the game scene; another scene may be named
# first: ./run.sh TalkDemo (./run.sh GameScene skips the splash)
scene=Splash
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  scene=$1
  shift
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$scene" "$@"
fi

echo "run.sh: no display here, so no window can open. To see the window, run it under a display:"
echo "  xvfb-run -a $game $scene"
out=$build/run
mkdir -p "$out"
# The pictures are of settled frames, picked by looking at them and at the dump: the title before
# its focus glides, the field after the fade-in and before the first step, and each message once
# its page is shown whole (a frame before the press that turns it). They follow the scripts'
# timing: a script that changes its frames needs its pictures picked again.
if [ $# -gt 0 ]; then
  echo "run.sh: running the $scene scene in the headless runner instead (120 frames, a picture of the last)."
  "$sim" --scene "$scene" --frames 120 --screenshot "120:$out/$scene.png" --dump "$out/$scene.json" "$@"
  echo "run.sh: the picture is $out/$scene.png; the state and log are in $out/$scene.json"
elif [ "$scene" = GameScene ] || [ "$scene" = Splash ]; then
  # Without a display, play the scripted first visit: the splash's language panel and loading up
  # to the title, then a new game with its opening scene, a talk and a save, then a second start
  # of the program that continues from the save.
  rm -rf "$out/data"
  echo "run.sh: playing the scripted first visit in the headless runner (pictures in $out)."
  "$sim" --frames 240 --input "$scripts/Splash.input" --data-dir "$out/data" \
    --screenshot "10:$out/splash-language.png" --screenshot "50:$out/splash-loading.png" --dump "$out/splash.json"
  "$sim" --scene GameScene --frames 1000 --input "$scripts/GameScene.input" --data-dir "$out/data" \
    --screenshot "19:$out/title.png" --screenshot "100:$out/field.png" --screenshot "400:$out/prologue.png" \
    --screenshot "679:$out/talk.png" --dump "$out/first.json"
  "$sim" --scene GameScene --frames 150 --input "$scripts/GameSceneContinue.input" --data-dir "$out/data" \
    --screenshot "140:$out/continued.png" --dump "$out/continued.json"
  echo "run.sh: splash-language.png, splash-loading.png, title.png, field.png, prologue.png, talk.png and continued.png are in $out; the state and log in its .json files"
elif [ "$scene" = TalkDemo ]; then
  # The bunny's conversation: her greeting, her question with "yes" chosen, the egg, and what
  # she says when asked again.
  rm -rf "$out/talkdemo-data"
  echo "run.sh: playing the scripted talk with the bunny in the headless runner (pictures in $out)."
  "$sim" --scene TalkDemo --frames 220 --input "$scripts/TalkDemo.input" --data-dir "$out/talkdemo-data" \
    --screenshot "23:$out/TalkDemo-greeting.png" --screenshot "43:$out/TalkDemo-question.png" \
    --screenshot "103:$out/TalkDemo-gift.png" --screenshot "173:$out/TalkDemo-again.png" \
    --dump "$out/TalkDemo.json"
  echo "run.sh: TalkDemo-greeting.png, -question.png, -gift.png and -again.png are in $out; the state and log in TalkDemo.json"
else
  echo "run.sh: running the $scene scene in the headless runner instead (120 frames, a picture of the last)."
  "$sim" --scene "$scene" --frames 120 --screenshot "120:$out/$scene.png" --dump "$out/$scene.json"
  echo "run.sh: the picture is $out/$scene.png; the state and log are in $out/$scene.json"
fi
