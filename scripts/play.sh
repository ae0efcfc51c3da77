#!/bin/sh
# Installs what the game needs, builds it and opens the game window. Extra arguments go to
# the game (see ./build/release/ironshift --help).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release
exec ./build/release/ironshift "$@"
