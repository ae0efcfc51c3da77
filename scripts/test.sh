#!/bin/sh
# Installs what the tests need, builds the "ci" preset (release with warnings as errors), checks
# the generated content against its generators and runs every test. Rendering tests need a
# display: without one, a virtual X server (Xvfb) is started for the run.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh ci
# The browser build's wasm libraries stay cached across runs, outside the scratch HOME.
export IRONSHIFT_WEB_CACHE="${IRONSHIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ironshift-web}"
# Tests and the game write caches and saved progress under these: keep them out of $HOME.
scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
mkdir -p "$HOME"
xvfb_pid=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  # Large enough for a window at each of the four screen shapes the layouts are checked at.
  export DISPLAY=:97 IRONSHIFT_SCREEN_SIZES=1
  Xvfb "$DISPLAY" -screen 0 2400x1536x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
fi
status=0
./scripts/check_content.sh || status=$?
ctest --preset ci -j "$(nproc)" || status=$?
if [ -f content/build.json ]; then ./build/ci/ironshift --check || status=$?; fi
./scripts/check_install.sh build/ci || status=$?
./scripts/ci_web.sh build/ci/ironshift || status=$?
./scripts/ci_sanitizers.sh || status=$?
[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
rm -rf "$scratch"
exit "$status"
