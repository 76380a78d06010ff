#!/usr/bin/env bash
# Retakes docs/screenshot.png (or, with the argument "en", docs/screenshot-en.png of the English
# window): the window on a virtual display, connected to the simulator, after a few seconds of a
# sine profile. Needs xvfb, xdotool and imagemagick; run from a build made by tools/demo.sh or
# tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
language=${1:-zh}
# Where the port list and the connect button are in each language's layout.
case "$language" in
  zh) image=docs/screenshot.png port_list=(183 66) connect=(64 282) ;;
  en) image=docs/screenshot-en.png port_list=(150 66) connect=(53 277) ;;
  *) echo "usage: $0 [zh|en]" >&2; exit 2 ;;
esac
if [ -z "${LX40K_IN_XVFB:-}" ]; then
  LX40K_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1600x900x24' "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill $app $sim 2>/dev/null; rm -rf "$work"' EXIT
build/tools/lx40k-sim --profile sine --distance 1200 --amplitude 150 --period 4 --rate 200 \
  >"$work/sim.out" &
sim=$!
sleep 0.5
port=$(head -n 1 "$work/sim.out")
printf '[globalSetting]\nlanguage=%s\n' "$language" >"$work/setting.ini"
(cd "$work" && LX40K_EXTRA_PORTS=$port exec "$OLDPWD/build/lx40k-d") 2>/dev/null &
app=$!
sleep 2
window=$(xdotool search --name LX40K-D | head -n 1)
xdotool windowmove "$window" 0 0
sleep 0.5
# The simulator is the last entry of the port list; choose it and connect.
xdotool mousemove "${port_list[@]}" click 1
sleep 0.5
xdotool key End Return
sleep 0.3
xdotool mousemove "${connect[@]}" click 1
sleep 6
import -window root -crop 1442x800+0+0 "$image"
echo "$image written"
