#!/usr/bin/env bash
# What `lx40k record` costs at the line rate (18,432 readings/s from the simulator program), side
# by side in the same run with two baselines on the same stream: `cat` copying the port to
# /dev/null (the least any reader spends) and the window recording the same stream with timed
# save on (offscreen). Prints each program's CPU (% of one core) and resident memory; for lx40k
# the memory every minute over the whole run, to show that it stays flat.
# Usage: bench/cli-record.sh [seconds=600] [build-dir=build] [baseline-seconds=60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${2:-build}
baseline=${3:-60}
[ "$baseline" -le "$seconds" ] || baseline=$seconds
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target lx40k lx40k-d lx40k-sim -j4 >/dev/null
build=$(cd "$build" && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
source bench/benchscripts.sh

# run NAME SECONDS COMMAND...: the command reads $work/sensor; prints CPU and memory.
run() {
  local name=$1 length=$2
  shift 2
  start_sensor "$build" "$work/sensor"
  local sim=$sensor_pid
  pids+=("$sim")
  "$@" >"$work/$name.out" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 5 # the start (libraries, the window's first paint) is not the steady cost
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name ended at its start:" >&2
    cat "$work/$name.out" >&2
    exit 1
  fi
  local t0 ticks0 memory=""
  t0=$(date +%s.%N)
  ticks0=$(cpu_ticks "$pid")
  local start_rss
  start_rss=$(rss_kb "$pid")
  local elapsed=0
  while [ "$elapsed" -lt "$length" ]; do
    local step=$((length - elapsed < 60 ? length - elapsed : 60))
    sleep "$step"
    elapsed=$((elapsed + step))
    memory+=" $(($(rss_kb "$pid") / 1024))"
  done
  local t1 ticks1 rss
  t1=$(date +%s.%N)
  ticks1=$(cpu_ticks "$pid")
  rss=$(rss_kb "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  awk -v n="$name" -v s="$length" -v a="$ticks0" -v b="$ticks1" -v hz="$tick" -v t0="$t0" \
      -v t1="$t1" -v r0="$start_rss" -v r="$rss" -v mem="$memory" 'BEGIN {
    printf "%-34s %6d s  CPU %5.1f %% of a core  RSS %4d MB at start, %4d MB at the end\n",
           n, s, 100 * (b - a) / hz / (t1 - t0), r0 / 1024, r / 1024
    if (mem != "") printf "%-34s MB each minute:%s\n", "", mem
  }'
}

echo "line rate 18432 readings/s from lx40k-sim; CPU from /proc after a 5 s start"
run "cat (copies the port, baseline)" "$baseline" cat "$work/sensor"
# In the scratch folder: the window keeps its setting.ini in the working folder.
run "lx40k-d (window, timed save)" "$baseline" env -C "$work" QT_QPA_PLATFORM=offscreen \
  "$build/lx40k-d" --port "$work/sensor" --connect --autosave "$(mkdir -p "$work/window" && echo "$work/window")"
run "lx40k record" "$seconds" "$build/lx40k" record --port "$work/sensor" --out "$work/cli"
tail -n 1 "$work/lx40k record.out"
