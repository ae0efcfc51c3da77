#!/bin/sh
# How cost grows with the amount of work: each workload of bench_peer at 1x, 10x and 100x its
# count, pinned to one core, and Bullet alone ("bullet": the falling bodies without the engine)
# at the bodies' counts in the same run. Prints one line per workload and count,
#   scale <workload> <count> <ms per frame>
# (the median frame), then each workload's cost per item at 100x over its cost at 1x, and its
# memory per item (peak resident memory at 100x less at 1x, over the items added).
#
#   bench/scale/run.sh [build dir] [cpu]      default: build/release, cpu 2
#   FRAMES=120 WARM=30 bench/scale/run.sh ... measured and warm-up frames per run
#
# Workloads (1x): callbacks 10,000 behaviours with a frame callback; timers 10,000 repeating
# delayed calls firing every frame; triggers 50 trigger gates crossed by 100 kinematic movers
# (bench_peer's "movers"); bodies 300 boxes and balls falling onto a plane.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
cpu=${2:-2}
frames=${FRAMES:-120}
warm=${WARM:-30}
peer=$build/bench/peer/bench_peer
[ -x "$peer" ] || { echo "run.sh: $peer is missing; build it: cmake --build $build --target bench_peer" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

field() {  # field NAME LINE
  echo "$2" | awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'
}

echo "== load $(cut -d' ' -f1 /proc/loadavg) at the start; $frames frames after $warm of warm-up, cpu $cpu"
# name, bench_peer workload, count at 1x
for spec in "callbacks callbacks 10000" "timers timers 10000" "triggers movers 50" "bodies falling 300" "bullet bullet 300"; do
  set -- $spec
  name=$1 workload=$2 base=$3
  for k in 1 10 100; do
    n=$((base * k))
    line=$(taskset -c "$cpu" "$peer" "$workload" "$frames" "$warm" "$n")
    ms=$(field median_ms "$line")
    echo "scale $name $n $ms"
    echo "$name $k $n $ms $(field peak_rss_mb "$line")" >>"$tmp/rows"
  done
done
echo "== per item at 100x / per item at 1x, and memory per item"
awk '{ ms[$1, $2] = $4; n[$1, $2] = $3; mb[$1, $2] = $5; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
  END {
    for (i = 1; i <= k; ++i) {
      w = order[i]
      per1 = ms[w, 1] / n[w, 1]; per100 = ms[w, 100] / n[w, 100]
      bytes = (mb[w, 100] - mb[w, 1]) * 1048576 / (n[w, 100] - n[w, 1])
      growth = per1 > 0 ? per100 / per1 : 0
      printf "growth %s %.2f  memory %s %.0f bytes per item\n", w, growth, w, bytes
    }
  }' "$tmp/rows"
