#!/bin/sh
# Side-by-side: each workload on our engine (bench_peer) and on the Godot 3 release build
# (Debian's godot3-runner, running the small GDScript projects beside this script), in turn,
# pinned to the same core. The release runner needs a display: it runs under a private Xvfb
# with its render loop off (--disable-render-loop), so it draws nothing. Prints each workload's
# per-frame time (median over the measured frames) for both, ours / theirs, and, labelled
# beside them, the debug server build's figure (godot3-server; Debian builds it with debug
# checks on, so it is the slower of the two and not the one the ratio is taken against).
#
#   bench/peer/run.sh [build dir] [cpu]        default: build/release, cpu 2
#   FRAMES=600 WARM=60 bench/peer/run.sh ...   measured and warm-up frames
#   COUNT=500 bench/peer/run.sh ...            every workload's count (default: each its own)
#   WORKLOADS="triggers movers" bench/peer/run.sh ...
#
# godot3-runner and godot3-server (Debian) are installed here when missing; nothing else needs them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
cpu=${2:-2}
frames=${FRAMES:-600}
warm=${WARM:-60}
count=${COUNT:-0}
workloads=${WORKLOADS:-callbacks timers falling triggers movers}
ours=$build/bench/peer/bench_peer
if [ ! -x "$ours" ]; then
  echo "run.sh: $ours is missing; build it: cmake --build $build --target bench_peer" >&2
  exit 2
fi
for p in godot3-runner godot3-server; do
  command -v "$p" >/dev/null 2>&1 && continue
  echo "run.sh: installing $p" >&2
  apt-get install -y --no-install-recommends "$p" >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 && apt-get install -y --no-install-recommends "$p" >/dev/null 2>&1; } ||
    { echo "run.sh: cannot install $p" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is missing (scripts/setup.sh installs it)" >&2; exit 2; }

# The other engine writes its settings and logs under the user's folders: keep them out of ~.
tmp=$(mktemp -d)
display=:$(( 40 + $$ % 50 ))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
export LANG=C.UTF-8 HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"
export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null

field() {  # field NAME LINE: the value after NAME in a "<workload> frames N median_ms M ..." line
  echo "$2" | awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'
}
theirs() {  # theirs WORKLOAD PROGRAM [ARGS...]: the project's result line
  w=$1; shift
  taskset -c "$cpu" "$@" --path "$tmp/$w" --fixed-fps 60 "frames=$frames" "warm=$warm" "count=$count" 2>/dev/null |
    grep "^$w frames" || true
}

echo "== load $(cut -d' ' -f1 /proc/loadavg) at the start; $frames frames after $warm of warm-up, cpu $cpu"
printf '%-10s %10s %10s %8s %12s %12s %16s\n' workload ours_ms godot_ms ratio ours_check godot_check godot_debug_ms
for w in $workloads; do
  mkdir -p "$tmp/$w"
  cp "$here/$w"/* "$here/common/"*.gd "$tmp/$w/"
  a=$(taskset -c "$cpu" "$ours" "$w" "$frames" "$warm" "$count")
  b=$(theirs "$w" godot3-runner --disable-render-loop)
  c=$(theirs "$w" godot3-server)
  if [ -z "$b" ]; then
    echo "run.sh: the $w project printed no result" >&2
    exit 1
  fi
  am=$(field median_ms "$a")
  bm=$(field median_ms "$b")
  cm=$(field median_ms "$c")
  printf '%-10s %10s %10s %8s %12s %12s %16s\n' "$w" "$am" "$bm" "$(awk -v a="$am" -v b="$bm" 'BEGIN { printf "%.3f", a / b }')" \
    "$(field check "$a")" "$(field check "$b")" "${cm:-none}"
done
