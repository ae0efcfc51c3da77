#!/bin/sh
# CI job after the normal suite: builds the "sanitizers" preset (AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer), runs the whole test suite under it, then plays the
# twelve missions headless with the autopilot; any sanitizer report fails the job. Last, each
# fuzz target runs for a few seconds (scripts/fuzz.sh, clang). Prints the wall time of each
# stage. SKIP_FUZZ=1 leaves the fuzz stage out.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh

if [ -z "${XDG_DATA_HOME:-}" ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache"
  mkdir -p "$HOME"
fi
export ALSOFT_DRIVERS=null IRONSHIFT_CONTENT="$PWD/content"
# Every report ends the process with a failure; LSan runs at exit (on by default with ASan).
# Leaks inside the JVM and fontconfig are theirs: tests/reliability/lsan.supp names them.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/reliability/lsan.supp:print_suppressions=0"

status=0
stage() { echo "ci_sanitizers: $1: $(( $(date +%s) - $2 )) s"; }

t=$(date +%s)
cmake --preset sanitizers -DIRONSHIFT_BENCH=OFF -DIRONSHIFT_WERROR=ON >/dev/null
cmake --build --preset sanitizers -j "$(nproc)"
stage "build" "$t"

t=$(date +%s)
# The menu's Java-host tests run apart (below); the filter names no other test.
GTEST_FILTER='-MenuJavaHostTest.*' ctest --preset sanitizers -j "$(nproc)" -E '^(render|app|host)$' || status=1
# The software GL driver is unloaded at exit with its allocations still listed, so leak
# checking reads them as ours; the areas that open a window keep every other check. The host area
# and the menu's Java-host tests open a Java VM at run time, whose threads fault on purpose (its
# own SIGSEGV handling) while the leak checker stops them at exit; they keep every other check too.
ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" ctest --preset sanitizers -R '^(render|app|host)$' || status=1
ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" GTEST_FILTER='MenuJavaHostTest.*' \
  ctest --preset sanitizers -R '^frontend$' || status=1
stage "test suite" "$t"

t=$(date +%s)
logs="build/sanitizers/missions"
rm -rf "$logs" && mkdir -p "$logs"
for level in 0 1 2 3 4 5 6 7 8 9 10 11; do
  save="$logs/save-$level"
  mkdir -p "$save"
  rc=0
  ./build/sanitizers/ironshift --headless --level "$level" --autopilot --events --save-dir "$save" \
    >"$logs/level$level.txt" 2>&1 || rc=$?
  outcome=$(sed -n 's/^[0-9.]* gameover \([a-z]*\).*/\1/p' "$logs/level$level.txt" | head -n 1)
  if grep -q -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$logs/level$level.txt"; then
    echo "ci_sanitizers: mission $level: sanitizer report, see $logs/level$level.txt" >&2
    status=1
  elif [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ]; then
    echo "ci_sanitizers: mission $level: exit status $rc, see $logs/level$level.txt" >&2
    status=1
  fi
  echo "ci_sanitizers: mission $level: ${outcome:-no outcome}"
done
stage "missions" "$t"

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  t=$(date +%s)
  ./scripts/fuzz.sh --seconds 5 || status=1
  stage "fuzz" "$t"
fi
exit "$status"
