#!/bin/sh
# The browser build against the native build of the same checkout, both pinned to the same
# cores (the browser's processes and the native runs inherit the pinning); see run.js.
#   bench/web/run.sh [build/web] [native build dir] [cpus]   default: build/web, build/release, 2,3
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
web=${1:-$root/build/web}
build=${2:-$root/build/release}
cpus=${3:-2,3}
for f in "$web/index.html" "$build/ironshift"; do
  [ -e "$f" ] || { echo "run.sh: $f is missing; build it first (scripts/web.sh build, the release preset)" >&2; exit 2; }
done
export NODE_PATH=/usr/share/nodejs IRONSHIFT_CONTENT="$root/content" ALSOFT_DRIVERS=null
exec taskset -c "$cpus" node "$here/run.js" "$web" "$build/ironshift"
