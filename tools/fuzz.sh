#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on a copy of its seed
# corpus. Usage: tools/fuzz.sh [seconds-per-target] [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh clang libclang-rt-14-dev
seconds=${1:-20}
build=$(realpath -m "${2:-build-fuzz}")
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=tests/fuzz/corpus/${name#fuzz_}
  mkdir -p "$work/$name"
  cp "$corpus"/* "$work/$name"/
  (cd "$work" && "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
      "$work/$name" 2>"$work/$name.log") || { tail -n 40 "$work/$name.log"; exit 1; }
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$')
  echo "$name: $runs executions in ${seconds}s, no finding"
done
