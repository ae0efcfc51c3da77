#!/bin/sh
# CI's browser stage: the WebAssembly build (its Bullet and SQLite are built once per machine and
# cached, see scripts/web_deps.sh; the game's objects are cached by ccache) and the browser tests against the native build given
# (default build/release/ironshift).
set -eu
cd "$(dirname "$0")/.."
# The game's compiled objects are kept beside the wasm libraries, so a machine's second run
# compiles only what changed (the first one on a fresh machine builds everything).
cache="${IRONSHIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ironshift-web}"
WEB_CCACHE_DIR="${WEB_CCACHE_DIR:-$cache/ccache}" ./scripts/web.sh build
NODE_PATH=/usr/share/nodejs node tests/web/run.js build/web "${1:-build/release/ironshift}"
