#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Usage: ./test.sh [preset]
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-default}"
tools/install-deps.sh
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export SDL_FRAMEBUFFER_ACCELERATION=0
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
# two simulated minutes of the game scene with random input (tools/soak/soak.py; the hour: --minutes 60)
if [[ "$preset" == default ]]; then python3 tools/soak/soak.py --minutes 2 --sim build/default/src/app/pawparade-sim; fi
tools/fuzz.sh --seconds 30  # each fuzz target briefly (docs/fuzzing.md); skipped without clang++-14
