#!/usr/bin/env bash
# Builds LX40K-D and starts it connected to the simulated sensor on a pseudo-terminal.
# Extra arguments go to the simulator (see: build/tools/lx40k-sim --help).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release -B build >/dev/null
cmake --build build -j"$(nproc)" --target lx40k-d lx40k-sim

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set)." >&2
  echo "Run this on a desktop session, or under a virtual display:  xvfb-run -a $0" >&2
  exit 1
fi

out=$(mktemp)
build/tools/lx40k-sim --profile noisy "$@" >"$out" &
sim=$!
trap 'kill $sim 2>/dev/null; rm -f "$out"' EXIT
# The simulator prints its port on the first line.
for _ in $(seq 100); do
  port=$(head -n 1 "$out")
  [ -n "$port" ] && break
  kill -0 $sim 2>/dev/null || { echo "the simulator did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the simulator printed no port" >&2; exit 1; }
echo "simulated sensor on $port: choose it in 串口号 and click 连接"
LX40K_EXTRA_PORTS="$port" build/lx40k-d
