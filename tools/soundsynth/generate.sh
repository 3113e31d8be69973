#!/usr/bin/env bash
# Rebuilds the synthesiser and remakes every file under assets/Sounds from the recipes.
# Pass --check to compare instead of writing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build/soundsynth"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target pawparade_soundsynth >/dev/null
"$build/soundsynth" --out "$root/assets/Sounds" "$@" "$here"/recipes/*/*.sound
