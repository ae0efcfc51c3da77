#!/bin/sh
# CI's browser stage: the WebAssembly build (its Bullet and SQLite are built once per machine and
# cached, see scripts/web_deps.sh) and the browser tests against the native build given
# (default build/release/ironshift).
set -eu
cd "$(dirname "$0")/.."
./scripts/web.sh build
NODE_PATH=/usr/share/nodejs node tests/web/run.js build/web "${1:-build/release/ironshift}"
