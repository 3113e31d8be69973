#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its window.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

game=build/default/src/app/game/pawparade
sim=build/default/src/app/pawparade-sim
# The playable game scene is still being built; until it lands the window shows the example scene.
# A scene name may be given first: ./run.sh TalkDemo
scene=Example
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  scene=$1
  shift
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$scene" "$@"
fi

shot=build/default/run-example.png
echo "run.sh: no display here, so no window can open. To see the window, run it under a display:"
echo "  xvfb-run -a $game $scene"
echo "run.sh: running the $scene scene in the headless runner instead (120 frames, a picture of the last)."
"$sim" --scene "$scene" --frames 120 --screenshot "120:$shot" --dump build/default/run-example.json "$@"
echo "run.sh: the picture is $shot; the state and log are in build/default/run-example.json"
