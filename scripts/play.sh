#!/bin/sh
# Installs what the game needs, builds the game (only: no tests or benchmarks) and opens the
# game window. Extra arguments go to
# the game (see ./build/release/ironshift --help).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ironshift
exec ./build/release/ironshift "$@"
