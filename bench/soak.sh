#!/usr/bin/env bash
# Soak run: the window linked to the simulator program at the line's top rate, timed save on.
# Prints frames sent, readings counted, lines saved, resident memory, show-tick gaps and CPU;
# fails when a reading or a saved line is lost or wrong.
# Usage: bench/soak.sh [seconds=60] [build-dir=build]     (30 minutes: bench/soak.sh 1800)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_soak lx40k-sim -j4 >/dev/null
exec "$build/bench/bench_soak" "$seconds" "$build/tools/lx40k-sim"
