#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Usage: tools/test-sanitizers.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build=${1:-build-asan}
cmake --preset asan-ubsan -B "$build"
cmake --build "$build" -j"$(nproc)"
cd "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --timeout 600
