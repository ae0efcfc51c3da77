#!/bin/sh
# The game's frame budget in one go, pinned to one core: each mission's frame cost with the
# autopilot playing (bench_missions: all twelve in one process, then its peak resident memory),
# and, through the executable itself, the start to the main menu's first frame and the
# "GamePlay" load of every level. Prints the figures, the heaviest mission and the finale crowded
# to ten times its enemies, traffic and props.
#
#   bench/missions/run.sh [build dir] [cpu]    default: build/release, cpu 2
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
cpu=${2:-2}
for f in "$build/bench/missions/bench_missions" "$build/ironshift"; do
  [ -x "$f" ] || { echo "run.sh: $f is missing; build it first" >&2; exit 2; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export IRONSHIFT_CONTENT="$root/content" ALSOFT_DRIVERS=null XDG_DATA_HOME="$tmp/data" HOME="$tmp/home"

echo "== missions (median / p99 / max frame ms, GamePlay load ms with its first frame, outcome)"
taskset -c "$cpu" "$build/bench/missions/bench_missions" --benchmark_format=json 2>/dev/null >"$tmp/missions.json"
python3 - "$tmp/missions.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
missions = [r for r in rows if r["name"].startswith("Mission/")]
for r in missions:
    print("mission %2s  median %.3f  p99 %.3f  max %8.2f  load %7.1f  frames %6d  %s" % (
        r["name"].split("/")[1], r["median_ms"], r["p99_ms"], r["max_ms"], r["load_ms"], r["frames"], r.get("label", "")))
worst = max(missions, key=lambda r: r["median_ms"])
print("heaviest mission %s: median %.3f ms, p99 %.3f ms (targets 1.0 / 3.0)" % (
    worst["name"].split("/")[1], worst["median_ms"], worst["p99_ms"]))
for r in rows:
    if r["name"].startswith("CrowdedFinale/"):
        print("crowded finale (x%s: %d copies)  median %.3f  p99 %.3f  max %8.2f  frames %6d  %s (targets 1.0 / 3.0)" % (
            r["name"].split("/")[1], r["copies"], r["median_ms"], r["p99_ms"], r["max_ms"], r["frames"], r.get("label", "")))
for r in rows:
    if r["name"].startswith("PeakResidentMemory"):
        print("peak resident memory, one run through all twelve: %.1f MB (target 150)" % r["peak_rss_MB"])
PY

echo "== the executable"
run() { taskset -c "$cpu" "$build/ironshift" --headless --save-dir "$tmp/save" --bench "$@" 2>/dev/null; }
menu=$(run --seconds 6 | awk '/^bench main-menu-first-frame/ { print $4 }')
echo "start (build list from its first scene) to the main menu's first frame: $menu ms (target 1000)"
direct=$(run --scene MainMenu --frames 1 | awk '/^bench main-menu-first-frame/ { print $4 }')
echo "start straight into MainMenu to its first frame: $direct ms"
for l in 0 1 2 3 4 5 6 7 8 9 10 11; do
  printf '%s ' "$(run --level "$l" --frames 1 | awk '/^bench load GamePlay/ { print $5 }')"
done >"$tmp/loads"
echo "GamePlay load with its first frame, levels 0..11 (ms): $(cat "$tmp/loads")(target 150)"
