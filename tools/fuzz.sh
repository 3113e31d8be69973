#!/usr/bin/env bash
# Builds the fuzz preset and runs each libFuzzer target for a while (docs/fuzzing.md).
#   tools/fuzz.sh [--seconds N] [--jobs N] [TARGET ...]
# TARGET is a name like "scene" or "fuzz_scene"; without one every target runs. The seeds in
# tests/fuzz/corpus/ are read, never written: what a run adds goes to build/fuzz/corpus/.
# Exits 1 when a target crashed, leaked, hung or ran out of memory (the input is kept in
# build/fuzz/artifacts/), and 0 without running anything when clang++-14 or its fuzzer runtime
# is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
wanted=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) wanted+=("${1#fuzz_}"); shift ;;
  esac
done
case "$seconds" in ''|*[!0-9]*) echo "fuzz: --seconds needs a whole number, not \"$seconds\"" >&2; exit 2 ;; esac
case "$jobs" in ''|*[!0-9]*|0) echo "fuzz: --jobs needs a whole number above 0, not \"$jobs\"" >&2; exit 2 ;; esac

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz: skipped: clang++-14 is not installed"
  exit 0
fi
runtime=$(clang++-14 -print-file-name=libclang_rt.fuzzer-x86_64.a)
if [ ! -f "$runtime" ]; then
  echo "fuzz: skipped: the fuzzer runtime is missing (Debian package libclang-rt-14-dev)"
  exit 0
fi

all=(scene localization sprite_sheet animation_table input_bindings input_script remote_answer image
     recording_header player_bindings)
[ ${#wanted[@]} -eq 0 ] && wanted=("${all[@]}")
for t in "${wanted[@]}"; do
  [ -d "tests/fuzz/corpus/$t" ] || { echo "fuzz: no target \"$t\" (known: ${all[*]})" >&2; exit 2; }
done

echo "fuzz: building the fuzz preset (build/fuzz)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"

out=build/fuzz
run_one() {
  local t=$1 log="$out/logs/$1.log"
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t" "$out/logs"
  local dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  local status=0
  "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" "${dict[@]}" \
    "$out/corpus/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $t: clean, ${runs:-?} runs in ${seconds} s"
  else
    echo "fuzz: $t: FAILED (exit $status) after ${runs:-?} runs; log $log, input in $out/artifacts/$t/"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$log" | head -5 | sed 's/^/fuzz:   /'
  fi
  return "$status"
}

echo "fuzz: running ${wanted[*]} for ${seconds} s each, ${jobs} at a time"
failed=()
pids=() names=()
wait_first() {
  # Waits for the oldest running target and records how it ended.
  if ! wait "${pids[0]}"; then failed+=("${names[0]}"); fi
  pids=("${pids[@]:1}") names=("${names[@]:1}")
}
for t in "${wanted[@]}"; do
  [ ${#pids[@]} -ge "$jobs" ] && wait_first
  run_one "$t" &
  pids+=($!) names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_first; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all ${#wanted[@]} targets clean"
