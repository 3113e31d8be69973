#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
bin=build/default/src/app

# The game window is not built yet: run the example scene in the headless runner instead.
echo "run.sh: the game window is not built yet; running the example scene headless."
out="build/default/example-dump.json"
"$bin/pawparade-sim" --scene Example --frames 120 --dump "$out" "$@"
echo "run.sh: ran 120 frames of the example scene; the state is in $out"
