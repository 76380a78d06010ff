#!/usr/bin/env bash
# Reconnect trials with the real programs: the simulator vanishes and comes back at the same link
# path while the window, started from the command line with 自动重连 ticked and timed saving on,
# records. The trial waits for what the window logs, not for times: the simulator is told to
# vanish once the window has received a number of readings, and the trial streams on until the
# window has reconnected and received more. Each trial checks that the window reopened the same path, that the timed save holds
# every reading the window received, one well-formed line each, and counts what the simulator
# sent against what was saved. Frames the simulator had written and the window not yet read when
# the line closed (at the loss, and when the simulator is stopped at the end) go with the
# pseudo-terminal; they are counted apart. The lost-link box leaves no trace outside the window
# (the tests count it); it stays open to the end here, and the window must still end on SIGTERM
# and write its last lines.
#
#   tools/reconnect-trials.sh [trials=20] [build=build]
#
# Exit status 0 when every trial passes.
set -uo pipefail
cd "$(dirname "$0")/.."

trials=${1:-20}
build=${2:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null || exit 2
fi
cmake --build "$build" --target lx40k-d lx40k-sim -j4 >/dev/null || exit 2
sim=$(realpath "$build/tools/lx40k-sim")
app=$(realpath "$build/lx40k-d")

rate=1000
returnAfterMs=1500
# Readings the window receives after it has reconnected, before the simulator is stopped.
readingsAfterReturn=2000
# A ramp of one step a frame over a cycle far longer than a trial: the reading is the frame's
# number (plus firstReading), so a lost or doubled reading shows where it happened.
firstReading=1000
rampFrames=1000000

pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
}
trap cleanup EXIT

# Polls for up to $1 tenths of a second until the command after it succeeds.
waitFor() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The readings the window has read from the line so far: every arrival is logged in hexadecimal.
readingsReceived() {
  local digits
  digits=$(sed -n 's/.* temp = \([0-9A-F]*\)$/\1/p' "$1" | tr -d '\n' | wc -c)
  echo $((digits / 2 / 5))
}

# Waits up to 10 s for process $1 to end, and kills it if it does not; its exit status goes to
# $status ("killed" for one that had to be).
reap() {
  local pid=$1
  if ! waitFor 100 eval "! kill -0 $pid 2>/dev/null"; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=killed
    return
  fi
  wait "$pid"
  status=$?
}

passed=0
sentTotal=0
receivedTotal=0
savedTotal=0
missingTotal=0
atEndTotal=0
keep=()

for trial in $(seq "$trials"); do
  work=$(mktemp -d "${TMPDIR:-/tmp}/lx40k-trial.XXXXXX")
  mkdir "$work/save"
  printf '[globalSetting]\nautoReconnect=true\n' >"$work/setting.ini"
  # From 800 to 1600 readings (ms of the stream) across the trials: the loss falls at different
  # points of the save clock.
  if [ "$trials" -gt 1 ]; then
    vanishAfter=$((800 + (trial - 1) * 800 / (trials - 1)))
  else
    vanishAfter=1200
  fi

  # A line on the simulator's standard input makes it vanish.
  mkfifo "$work/sim.in"
  "$sim" --rate "$rate" --profile ramp --distance "$firstReading" --amplitude "$rampFrames" \
    --period $((rampFrames / rate)) --link "$work/sensor" --vanish-on-input \
    --return-after "$returnAfterMs" <"$work/sim.in" >"$work/sim.out" 2>"$work/sim.err" &
  simPid=$!
  pids=("$simPid")
  exec 3>"$work/sim.in"
  waitFor 300 test -L "$work/sensor"

  (cd "$work" && QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="lx40k.*.debug=true" \
    exec "$app" --port "$work/sensor" --baud 921600 --connect --autosave "$work/save") \
    >"$work/window.out" 2>"$work/window.log" &
  appPid=$!
  pids=("$simPid" "$appPid")

  log=$work/window.log
  waitFor 600 eval "[ \$(readingsReceived '$log') -ge $vanishAfter ]"
  echo >&3
  # The simulator prints its first path, then the new one when it returns; the window reopens
  # it and reads on.
  waitFor 600 eval "[ \$(wc -l <'$work/sim.out') -ge 2 ]"
  waitFor 600 grep -q "<LinkPanel/reconnect> reconnected: $work/sensor after" "$log"
  atReturn=$(readingsReceived "$log")
  waitFor 600 eval "[ \$(readingsReceived '$log') -ge $((atReturn + readingsAfterReturn)) ]"
  exec 3>&-
  kill -INT "$simPid"
  reap "$simPid"
  simStatus=$status
  # The window has seen the end of the line before it is ended itself.
  waitFor 300 eval "[ \$(grep -c '<SerialMsg/portErrorSlot> link lost' '$log') -ge 2 ]"
  kill -TERM "$appPid"
  reap "$appPid"
  appStatus=$status
  pids=()

  problems=()
  [ "$simStatus" = 0 ] || problems+=("simulator ended with $simStatus")
  [ "$appStatus" = 0 ] || problems+=("window ended with $appStatus")

  sent=$(sed -n 's/^lx40k-sim: \([0-9]*\) frames sent.*/\1/p' "$work/sim.err" | tail -n 1)
  [ -n "$sent" ] || { problems+=("no frame count from the simulator"); sent=0; }
  [ "$(grep -c 'line closed' "$work/sim.err")" = 1 ] ||
    problems+=("the simulator did not vanish once")
  [ "$(wc -l <"$work/sim.out")" = 2 ] || problems+=("the simulator did not return")

  # The window's own lines: the loss, the retries, the reopening of the same path.
  opens=$(grep -c 'serial open success' "$log")
  losses=$(grep -c '<SerialMsg/portErrorSlot> link lost' "$log")
  retriesFailed=$(grep -c "<LinkPanel/reconnect> retry failed: $work/sensor\$" "$log")
  reconnected=$(grep -c "<LinkPanel/reconnect> reconnected: $work/sensor after" "$log")
  [ "$opens" = 2 ] || problems+=("$opens opens, not 2")
  # One loss when the simulator vanished, one when it was stopped at the end.
  [ "$losses" = 2 ] || problems+=("$losses losses, not 2")
  [ "$reconnected" = 1 ] || problems+=("$reconnected reconnections, not 1")
  grep -q 'port name: .*sensor baudRate: 921600' "$log" ||
    problems+=("no open of $work/sensor at 921600")
  if grep -q 'lost at exit\|did not finish\|can not write\|readings dropped' "$log"; then
    problems+=("the log tells of lost lines")
  fi

  received=$(readingsReceived "$log")

  # Every line a reading with its time; the readings run on one by one except where the line
  # was lost.
  shopt -s nullglob
  files=("$work"/save/AutoSave*.txt)
  shopt -u nullglob
  saved=0
  malformed=0
  gaps=""
  missing=0
  last=-1
  if [ "${#files[@]}" = 0 ]; then
    problems+=("no AutoSave file")
  else
    mapfile -t ordered < <(printf '%s\n' "${files[@]}" | sort -V)
    saved=$(cat "${ordered[@]}" | wc -l)
    malformed=$(cat "${ordered[@]}" |
      grep -cvE '^\([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\)     [0-9]+\r?$')
    # Prints the gaps, then the number of frames missing in them and the last frame saved.
    mapfile -t run < <(cat "${ordered[@]}" | tr -d '\r' | awk -v first="$firstReading" '
      { n = $NF - first }
      NR == 1 && n != 0 { gaps = gaps sprintf("starts at frame %d; ", n) }
      NR > 1 && n != prev + 1 {
        gaps = gaps sprintf("frames %d-%d missing; ", prev + 1, n - 1)
        missing += n - prev - 1
      }
      { prev = n }
      END { print gaps; print missing + 0; print prev }')
    gaps=${run[0]}
    missing=${run[1]}
    last=${run[2]}
  fi
  [ "$malformed" = 0 ] || problems+=("$malformed malformed lines")
  [ "$saved" = "$received" ] || problems+=("received $received, saved $saved")
  # Only the loss may leave a gap: the frames the simulator had written and the window not yet
  # read when the line closed. The same holds at the end, when the simulator is stopped.
  if [ "$(grep -o 'missing' <<<"$gaps" | wc -l)" -gt 1 ] || grep -q 'starts at' <<<"$gaps"; then
    problems+=("gaps: $gaps")
  fi
  inFlight=$((sent - received))
  atEnd=$((sent - 1 - last))
  [ $((missing + atEnd)) = "$inFlight" ] ||
    problems+=("$inFlight not received, but $missing missing at the loss and $atEnd at the end")

  sentTotal=$((sentTotal + sent))
  receivedTotal=$((receivedTotal + received))
  savedTotal=$((savedTotal + saved))
  missingTotal=$((missingTotal + missing))
  atEndTotal=$((atEndTotal + atEnd))
  gap=$(sed -n 's/.*reconnected: .* after \([0-9.]*\) s.*/\1/p' "$log")
  line=$(printf 'trial %2d: vanish after %4d readings, gap %s s, %d failed retries, sent %d, received %d, saved %d in %d files, not received %d at the loss + %d at the end' \
    "$trial" "$vanishAfter" "${gap:-?}" "$retriesFailed" "$sent" "$received" "$saved" \
    "${#files[@]}" "$missing" "$atEnd")
  if [ "${#problems[@]}" = 0 ]; then
    echo "$line: ok"
    passed=$((passed + 1))
    rm -rf "$work"
  else
    echo "$line: FAILED ($(printf '%s; ' "${problems[@]}")${gaps:+$gaps}kept in $work)"
    keep+=("$work")
  fi
done

echo "reconnected $passed of $trials, readings sent $sentTotal, received $receivedTotal," \
  "saved $savedTotal, lost $((receivedTotal - savedTotal));" \
  "not received: $missingTotal at the loss, $atEndTotal at the end (in the line when it closed)"
[ "$passed" = "$trials" ]
