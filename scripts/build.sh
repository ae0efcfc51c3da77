#!/bin/sh
# Configures and builds one preset (default: release). Used by play.sh and test.sh.
set -eu
cd "$(dirname "$0")/.."
preset="${1:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
