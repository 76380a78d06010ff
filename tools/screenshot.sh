#!/usr/bin/env bash
# Retakes docs/screenshot.png: the window on a virtual display, connected to the simulator,
# after a few seconds of a sine profile. With a scale factor (tools/screenshot.sh 1.5) the
# window runs with QT_SCALE_FACTOR at that value on a 2560x1600 display and the picture goes to
# docs/screenshot-scale-<factor>.png. Needs xvfb, xdotool and imagemagick; run from a build
# made by tools/demo.sh or tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-}
if [ -z "${LX40K_IN_XVFB:-}" ]; then
  screen=1600x900x24
  [ -n "$scale" ] && screen=2560x1600x24
  LX40K_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 $screen" "$0" "$@"
fi
# Window coordinates as the form lays them out, in device pixels at the scale.
at() { awk -v x="$1" -v y="$2" -v s="${scale:-1}" 'BEGIN { printf "%d %d", x * s, y * s }'; }
work=$(mktemp -d)
trap 'kill $app $sim 2>/dev/null; rm -rf "$work"' EXIT
build/tools/lx40k-sim --profile sine --distance 1200 --amplitude 150 --period 4 --rate 200 \
  >"$work/sim.out" &
sim=$!
sleep 0.5
port=$(head -n 1 "$work/sim.out")
if [ -n "$scale" ]; then export QT_SCALE_FACTOR=$scale; fi
(cd "$work" && LX40K_EXTRA_PORTS=$port exec "$OLDPWD/build/lx40k-d") 2>/dev/null &
app=$!
sleep 2
window=$(xdotool search --onlyvisible --name LX40K-D | head -n 1)
xdotool windowmove "$window" 0 0
sleep 0.5
# The simulator is the last entry of the port list; choose it and connect.
xdotool mousemove $(at 183 66) click 1
sleep 0.5
xdotool key End Return
sleep 0.3
xdotool mousemove $(at 64 251) click 1
sleep 6
if [ -z "$scale" ]; then
  out=docs/screenshot.png
  import -window root -crop 1442x800+0+0 "$out"
else
  out=docs/screenshot-scale-$scale.png
  import -window "$window" "$out"
fi
echo "$out written"
