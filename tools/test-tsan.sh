#!/usr/bin/env bash
# Builds everything with ThreadSanitizer, runs every test and lists where the reports point.
# Qt itself is not instrumented, so reports about hand-overs through queued signals and blocking
# calls are expected (tests/tsan.supp); look for reports whose two accesses are both in our code
# outside such a hand-over. Not part of CI. Usage: tools/test-tsan.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tsan}
root=$PWD
cmake --preset tsan -B "$build" >/dev/null
cmake --build "$build" -j4
logs=$(realpath "$build")/tsan-logs
rm -rf "$logs" && mkdir -p "$logs"
status=0
(cd "$build" && TSAN_OPTIONS="suppressions=$root/tests/tsan.supp ignore_noninstrumented_modules=1 history_size=4 exitcode=0 log_path=$logs/report" \
  ctest --output-on-failure --timeout 900) || status=$?
reports=$(cat "$logs"/report.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
echo "ThreadSanitizer: $reports reports (full text in $logs), by location:"
cat "$logs"/report.* 2>/dev/null | sed -n 's/^SUMMARY: ThreadSanitizer: //p' | sed 's/ (pid=[0-9]*)//' |
  sort | uniq -c | sort -rn || true
exit $status
