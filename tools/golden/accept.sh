#!/bin/sh
# Rewrites the expected values and pictures of golden replays from a run of the current game
# (docs/replays.md). Look at the pictures it wrote (git diff shows which changed) before you
# commit them.
#
#   tools/golden/accept.sh [BUILD_FOLDER] [NAME]   # e.g. tools/golden/accept.sh build/default forest
set -eu
build=${1:-build/default}
name=${2:-*}
tests="$build/tests/app/replay_tests"
if [ ! -x "$tests" ]; then
  echo "accept.sh: no $tests; build the project first (cmake --build $build)" >&2
  exit 2
fi
# Test names are the file names with everything but letters and digits as "_".
filter=$(printf '%s' "$name" | sed 's/[^A-Za-z0-9*]/_/g')
PAWPARADE_ACCEPT_GOLDEN=1 "$tests" --gtest_filter="Plays/GoldenReplay.*/$filter"
