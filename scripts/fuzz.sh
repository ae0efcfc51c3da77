#!/bin/sh
# Builds the libFuzzer targets with clang in their own build folder and runs each one.
#   scripts/fuzz.sh                      every target for 5 seconds (what CI runs)
#   scripts/fuzz.sh --seconds 60 utf_text
#   scripts/fuzz.sh --runs 10000000 --jobs 4 scene_text   (J processes share the work)
# Inputs found are kept in the build folder's corpus/<target>; the kept seeds and every input
# that once crashed live in tests/fuzz/corpus/<target>. A crash leaves its input in
# <build>/crashes/ and makes the script fail. FUZZ_NO_BUILD=1 runs the targets as they are built.
# Inputs may grow to FUZZ_MAX_LEN bytes (16 KiB by default: room for text that nests past the
# loaders' depth limits, which a few hundred bytes cannot reach). utf_text takes 1 KiB unless
# FUZZ_MAX_LEN says otherwise: its conversions carry nothing further than one character or
# surrogate pair, so a longer text holds no case a shorter one lacks, only costs more per input.
set -eu
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD:-build/fuzz}"
max_len="${FUZZ_MAX_LEN:-16384}"
root="$PWD"
seconds=5
runs=""
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) break ;;
  esac
done
targets="${*:-scene_text template_file anim_asset store_file input_script host_messages utf_text gltf_model}"

if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake -C tests/fuzz/fuzz.cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" -j "$(nproc)" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
fi
build="$(cd "$build" && pwd)"

export ALSOFT_DRIVERS=null IRONSHIFT_CONTENT="$PWD/content"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
mkdir -p "$build/crashes"
status=0
for t in $targets; do
  mkdir -p "$build/corpus/$t"
  len="$max_len"
  [ "$t" = utf_text ] && len="${FUZZ_MAX_LEN:-1024}"
  if [ -n "$runs" ]; then
    limit="-runs=$(( (runs + jobs - 1) / jobs ))"  # each job its share, rounded up
  else
    limit="-max_total_time=$seconds"
  fi
  log="$build/crashes/$t.log"
  start=$(date +%s)
  if [ "$jobs" -gt 1 ]; then
    # Each job writes fuzz-<n>.log in the working folder.
    jobdir="$build/crashes/$t-jobs"
    rm -rf "$jobdir" && mkdir -p "$jobdir"
    (cd "$jobdir" && "$build/fuzz/fuzz_$t" $limit -max_len="$len" -jobs="$jobs" -workers="$jobs" -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$root/tests/fuzz/corpus/$t") >"$log" 2>&1 || status=1
    cat "$jobdir"/fuzz-*.log >>"$log" 2>/dev/null || true
    execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$jobdir"/fuzz-*.log | awk '{s+=$1} END {print s+0}')
  else
    "$build/fuzz/fuzz_$t" $limit -max_len="$len" -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
      "$build/corpus/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1 || status=1
    execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | awk '{s+=$1} END {print s+0}')
  fi
  if grep -q -E "ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:" "$log"; then
    status=1
    echo "fuzz $t: FAILED, see $log and $build/crashes/" >&2
  fi
  echo "fuzz $t: $execs executions in $(( $(date +%s) - start )) s"
done
exit "$status"
