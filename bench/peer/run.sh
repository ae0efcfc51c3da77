#!/bin/sh
# Side-by-side: each workload on our engine (bench_peer) and on the Godot 3 server build (the
# small GDScript projects beside this script), in turn, pinned to the same core. Prints each
# workload's per-frame time (median over the measured frames) for both and ours / theirs.
#
#   bench/peer/run.sh [build dir] [cpu]        default: build/release, cpu 2
#   FRAMES=600 WARM=60 bench/peer/run.sh ...   measured and warm-up frames
#
# godot3-server (Debian) is installed here when missing; nothing else needs it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
cpu=${2:-2}
frames=${FRAMES:-600}
warm=${WARM:-60}
ours=$build/bench/peer/bench_peer
if [ ! -x "$ours" ]; then
  echo "run.sh: $ours is missing; build it: cmake --build $build --target bench_peer" >&2
  exit 2
fi
if ! command -v godot3-server >/dev/null 2>&1; then
  echo "run.sh: installing godot3-server" >&2
  apt-get install -y --no-install-recommends godot3-server >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 && apt-get install -y --no-install-recommends godot3-server >/dev/null 2>&1; } ||
    { echo "run.sh: cannot install godot3-server" >&2; exit 2; }
fi

# The other engine writes its settings and logs under the user's folders: keep them out of ~.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LANG=C.UTF-8 HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"

field() {  # field NAME LINE: the value after NAME in a "<workload> frames N median_ms M ..." line
  echo "$2" | awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'
}

printf '%-10s %10s %10s %8s %12s %12s\n' workload ours_ms godot_ms ratio ours_check godot_check
for w in callbacks timers falling triggers; do
  mkdir -p "$tmp/$w"
  cp "$here/$w"/* "$here/common/frame_clock.gd" "$tmp/$w/"
  a=$(taskset -c "$cpu" "$ours" "$w" "$frames" "$warm")
  b=$(taskset -c "$cpu" godot3-server --path "$tmp/$w" --fixed-fps 60 "frames=$frames" "warm=$warm" 2>/dev/null |
      grep "^$w frames" || true)
  if [ -z "$b" ]; then
    echo "run.sh: the $w project printed no result" >&2
    exit 1
  fi
  am=$(field median_ms "$a")
  bm=$(field median_ms "$b")
  printf '%-10s %10s %10s %8s %12s %12s\n' "$w" "$am" "$bm" "$(awk -v a="$am" -v b="$bm" 'BEGIN { printf "%.3f", a / b }')" \
    "$(field check "$a")" "$(field check "$b")"
done
