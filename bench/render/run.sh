#!/bin/sh
# Frames per second as the player sees them: the executable in its 1280x720 window, under its
# own Xvfb with Mesa's software GL, the autopilot playing each mission (update, drawing and
# presenting all counted), then the main menu. Prints frames per second (median and the 1% low)
# and draw calls per frame for each, and the busiest mission.
#
#   bench/render/run.sh [build dir] [seconds per run] [levels...]
#   default: build/release, 20 s, levels 0..11
# Xvfb has no vertical blank, so the swap does not wait for one and the figures are the
# frame rate the machine can reach.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-20}
[ $# -gt 2 ] && shift 2 && levels="$*" || levels="0 1 2 3 4 5 6 7 8 9 10 11"
[ -x "$build/ironshift" ] || { echo "run.sh: $build/ironshift is missing; build it first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is missing (scripts/setup.sh installs it)" >&2; exit 2; }
tmp=$(mktemp -d)
display=:$(( 40 + $$ % 50 ))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
export DISPLAY="$display" IRONSHIFT_CONTENT="$root/content" ALSOFT_DRIVERS=null \
       XDG_DATA_HOME="$tmp/data" HOME="$tmp/home"

run() {  # label, then the executable's arguments
  label=$1; shift
  "$build/ironshift" --save-dir "$tmp/save" --bench --seconds "$seconds" "$@" 2>/dev/null |
    awk -v label="$label" '$1 == "bench" && $2 == "window" && $3 != "Start" {
      printf "%-10s %-9s fps median %6.1f  1%% low %6.1f  draw calls median %3d  max %3d\n",
             label, $3, $7, $9, $11, $13 }'
}
echo "== 1280x720 under Xvfb, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg) at the start"
for level in $levels; do
  run "mission $level" --level "$level" --autopilot | grep GamePlay
done | tee "$tmp/missions.txt"
run "menu" --scene MainMenu
awk '{ if (best == "" || $6 < low) { low = $6; best = $1 " " $2 } }
     END { if (best != "") printf "busiest: %s at %.1f fps median (target 60)\n", best, low }' "$tmp/missions.txt"
