#!/usr/bin/env bash
# Builds everything and runs every test. Usage: tools/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build=${1:-build}
cmake --preset release -B "$build"
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure --timeout 300
