#!/bin/sh
# Frames per second as the player sees them: the executable in its window (1280x720, or SIZE), under its
# own Xvfb with Mesa's software GL, the autopilot playing each mission (update, drawing and
# presenting all counted), then the main menu. Prints frames per second (median and the 1% low),
# draw calls per frame and the median split of a frame (update, render-plan building, draw
# submission, present) for each, the scene's load time in the window (through the end of its first
# frame, so drawing what it loaded is counted), the machine's load beside each run, and the busiest mission.
#
#   bench/render/run.sh [build dir] [seconds per run] [levels...]
#   default: build/release, 20 s, levels 0..11
#   CPUS=2-5 (default) pins the game and its rasteriser threads to those cores; the software
#   rasteriser runs one thread per pinned core (LP_NUM_THREADS, unless given) rather than one
#   per core of the machine.
#   SIZE=1920x1080 opens the window (and the Xvfb screen) at that size; default 1280x720.
#   SCALE=0.5 sets the render scale setting (the 3D scene drawn at that share of the width and
#   height, stretched over the window); default the setting's own default.
#   GRAPHICS=0 (low) or 1 (high) sets the graphics level; default the setting's own default,
#   which is low on Mesa's software GL.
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
command -v taskset >/dev/null || { echo "run.sh: taskset is missing (util-linux)" >&2; exit 2; }
cpus=${CPUS:-2-5}
size=${SIZE:-1280x720}
scale="${SCALE:+--set-float settings.renderScale=$SCALE} ${GRAPHICS:+--set-int settings.graphics=$GRAPHICS}"
# Cores in the list: "2-5,8" is 5.
ncpus=$(echo "$cpus" | tr ',' '\n' | awk -F- '{ n += (NF == 2 ? $2 - $1 + 1 : 1) } END { print n }')
tmp=$(mktemp -d)
display=:$(( 40 + $$ % 50 ))
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
export DISPLAY="$display" IRONSHIFT_CONTENT="$root/content" ALSOFT_DRIVERS=null \
       XDG_DATA_HOME="$tmp/data" HOME="$tmp/home" LP_NUM_THREADS="${LP_NUM_THREADS:-$ncpus}"

load() { cut -d' ' -f1 /proc/loadavg; }
run() {  # label, then the executable's arguments
  label=$1; shift
  before=$(load)
  # shellcheck disable=SC2086  # $scale is empty or options and their values
  taskset -c "$cpus" "$build/ironshift" --save-dir "$tmp/save" --bench --window-size "$size" --seconds "$seconds" $scale "$@" 2>/dev/null |
    awk -v label="$label" -v load="$before" '$1 == "bench" && $2 == "window" && $3 != "Start" {
      printf "%-10s %-9s fps median %6.1f  1%% low %6.1f  draw calls median %3d  max %3d  load %s\n",
             label, $3, $7, $9, $11, $13, load }
    $1 == "bench" && $2 == "split" && $3 != "Start" {
      printf "%-10s %-9s split ms: update %.3f  plan %.3f  submit %.3f  present %.3f\n",
             label, $3, $5, $7, $9, $11 }
    $1 == "bench" && $2 == "load" && $3 != "Start" {
      printf "%-10s %-9s load ms %.1f (target 150)\n", label, $3, $5 }'
}
echo "== $size${SCALE:+ at render scale $SCALE}${GRAPHICS:+ at graphics level $GRAPHICS} under Xvfb, pinned to cores $cpus with $LP_NUM_THREADS rasteriser threads;" \
     "$(nproc) cores, load $(load) at the start (1-minute load at each run's start)"
for level in $levels; do
  run "mission $level" --level "$level" --autopilot | grep GamePlay
done | tee "$tmp/missions.txt"
run "menu" --scene MainMenu
awk '$4 == "fps" { if (best == "" || $6 < low) { low = $6; best = $1 " " $2 } }
     END { if (best != "") printf "busiest: %s at %.1f fps median (target 60)\n", best, low }' "$tmp/missions.txt"
