#!/usr/bin/env bash
# Retakes a screenshot of the window on a virtual display, connected to the simulator through the
# command line, after a few seconds of a sine profile.
#   tools/screenshot.sh            docs/screenshot.png (Chinese, the default)
#   tools/screenshot.sh en         docs/screenshot-en.png (English)
#   tools/screenshot.sh zh 1.5     docs/screenshot-scale-1.5.png: QT_SCALE_FACTOR=1.5 on a
#                                  2560x1600 display (the whole window, as large as it is drawn)
#   tools/screenshot.sh commissioning  docs/commissioning.png and docs/commissioning-check.png:
#                                  the tab 输出设置 after 读取全部参数, and a check, clicked through
#                                  by build/tests/lx40k-commissioningshots
#   tools/screenshot.sh evaluation docs/evaluation.png: 评估 opened in the window while the
#                                  simulator streams noisy readings at the line rate, by
#                                  build/tests/lx40k-evaluationshot
# Needs xvfb, and for the window's screenshots xdotool and imagemagick (installed when missing);
# run from a build made by tools/demo.sh or tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = commissioning ]; then
  exec xvfb-run -a -s "-screen 0 1600x900x24" env QT_QPA_PLATFORM=xcb LX40K_SHOTS=docs \
    build/tests/lx40k-commissioningshots
fi
if [ "${1:-}" = evaluation ]; then
  exec xvfb-run -a -s "-screen 0 1600x900x24" env QT_QPA_PLATFORM=xcb LX40K_SHOTS=docs \
    build/tests/lx40k-evaluationshot
fi
tools/install-deps.sh xdotool imagemagick
language=${1:-zh}
scale=${2:-}
case "$language" in
  zh) image=docs/screenshot.png ;;
  en) image=docs/screenshot-en.png ;;
  *) echo "usage: $0 [zh|en] [scale]" >&2; exit 2 ;;
esac
if [ -n "$scale" ]; then image=docs/screenshot-scale-$scale.png; fi
if [ -z "${LX40K_IN_XVFB:-}" ]; then
  screen=1600x900x24
  [ -n "$scale" ] && screen=2560x1600x24
  LX40K_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 $screen" "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill $app $sim 2>/dev/null; rm -rf "$work"' EXIT
build/tools/lx40k-sim --profile sine --distance 1200 --amplitude 150 --period 4 --rate 200 \
  >"$work/sim.out" &
sim=$!
sleep 0.5
port=$(head -n 1 "$work/sim.out")
if [ -n "$scale" ]; then export QT_SCALE_FACTOR=$scale; fi
(cd "$work" && exec "$OLDPWD/build/lx40k-d" --lang "$language" --port "$port" --baud 9600 \
  --connect) 2>/dev/null &
app=$!
sleep 8
if [ -z "$scale" ]; then
  import -window root -crop 1442x800+0+0 "$image"
else
  import -window "$(xdotool search --onlyvisible --name LX40K-D | head -n 1)" "$image"
fi
echo "$image written"
