#!/usr/bin/env bash
# Soak run: the window linked to the simulator program at the line's top rate, timed save on.
# Prints frames sent, readings counted and dropped, lines saved, resident memory, show-tick gaps,
# GUI stalls and CPU; fails when a reading or a saved line is lost or wrong, when the simulator
# skipped frames after the link opened, or when the memory or stall targets are missed.
# On the X display when there is one, else offscreen.
# Usage: bench/soak.sh [seconds=60] [build-dir=build] [--rate frames/s] [--stall-limit ms]
#        [--evaluation] (评估 open over all the history holds)
#        (30 minutes: bench/soak.sh 1800; a flood at five times the line rate: --rate 92160)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build}
shift $(($# < 2 ? $# : 2))
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target bench_soak lx40k-sim -j4 >/dev/null
exec "$build/bench/bench_soak" "$seconds" "$build/tools/lx40k-sim" "$@"
