#!/usr/bin/env bash
# What publishing to an MQTT broker costs at the line rate (18,432 readings/s from the simulator
# program), side by side in the same run with publishing off: `lx40k record` without publishing,
# publishing the readings with QoS 0 and with QoS 1 to a mosquitto of its own on a free loopback
# port. Each round prints the CPU (% of one core, from /proc after a 5 s start) and the resident
# memory of lx40k, the broker's CPU, and, while publishing, the latency from a reading's arrival
# to a subscriber (bench_publishlatency, which also times the broker's own round trip). Then the
# window (offscreen) without and with publishing. A table at the end.
# Usage: bench/publish.sh [seconds=30] [build-dir=build]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${2:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target lx40k lx40k-d lx40k-sim bench_publishlatency -j4 >/dev/null
build=$(cd "$build" && pwd)
broker_program=${MOSQUITTO:-/usr/sbin/mosquitto}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
source bench/benchscripts.sh
# One line a thread: its id and its CPU ticks so far.
thread_ticks() {
  local task
  for task in /proc/"$1"/task/*; do
    # The name in the second field may hold spaces: the fields after its ')' are counted.
    echo "${task##*/} $(sed 's/.*) //' "$task/stat" | awk '{print $12 + $13}')"
  done 2>/dev/null
}
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The broker: the Debian package's defaults (Nagle's algorithm on, as on a plant's broker that
# nobody tuned), anonymous, nothing kept on disk, on the first free port tried.
broker_port=""
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 20000))
  port_taken "$candidate" && continue
  printf 'listener %d 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n' \
    "$candidate" >"$work/mosquitto.conf"
  "$broker_program" -c "$work/mosquitto.conf" >"$work/mosquitto.out" 2>&1 &
  broker=$!
  pids+=("$broker")
  for _ in $(seq 50); do
    port_taken "$candidate" && break
    kill -0 "$broker" 2>/dev/null || break
    sleep 0.1
  done
  if port_taken "$candidate"; then
    broker_port=$candidate
    break
  fi
  kill "$broker" 2>/dev/null || true
done
if [ -z "$broker_port" ]; then
  echo "no mosquitto could be started on a free port:" >&2
  cat "$work/mosquitto.out" >&2
  exit 1
fi

declare -A cpu rss broker_cpu threads figures

# run NAME QOS COMMAND...: the command reads $work/sensor; QOS 0 or 1 runs the latency
# subscriber on the topic root bench/NAME alongside, "-" none. Keeps the figures under NAME.
run() {
  local name=$1 qos=$2
  shift 2
  start_sensor "$build" "$work/sensor"
  local sim=$sensor_pid
  pids+=("$sim")
  local latency=""
  if [ "$qos" != - ]; then
    # Subscribed before the first reading; what arrives in the start is left out.
    "$build/bench/bench_publishlatency" --port "$broker_port" --root "bench/$name" --qos "$qos" \
      --warmup 5 >"$work/$name.latency" 2>&1 &
    latency=$!
    pids+=("$latency")
    sleep 0.5
  fi
  "$@" >"$work/$name.out" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 5 # the start (libraries, connecting, the window's first paint) is not the steady cost
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name ended at its start:" >&2
    cat "$work/$name.out" >&2
    exit 1
  fi
  local t0 t1 ticks0 ticks1 broker0 broker1
  t0=$(date +%s.%N)
  ticks0=$(cpu_ticks "$pid")
  broker0=$(cpu_ticks "$broker")
  thread_ticks "$pid" >"$work/$name.threads0"
  sleep "$seconds"
  t1=$(date +%s.%N)
  ticks1=$(cpu_ticks "$pid")
  broker1=$(cpu_ticks "$broker")
  thread_ticks "$pid" >"$work/$name.threads1"
  rss[$name]=$(($(rss_kb "$pid") / 1024))
  kill -TERM "$pid"
  wait "$pid" || true
  if [ -n "$latency" ]; then
    kill -INT "$latency"
    wait "$latency" || true
    figures[$name]=$(sed -n 's/^figures: //p' "$work/$name.latency")
  fi
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  cpu[$name]=$(awk -v a="$ticks0" -v b="$ticks1" -v hz="$tick" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (t1 - t0) }')
  broker_cpu[$name]=$(awk -v a="$broker0" -v b="$broker1" -v hz="$tick" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (t1 - t0) }')
  threads[$name]=$(awk -v hz="$tick" -v s="$(awk -v t0="$t0" -v t1="$t1" 'BEGIN {print t1 - t0}')" '
    NR == FNR { before[$1] = $2; next }
    { used = ($2 - before[$1]) / hz / s * 100; if (used >= 0.05) printf "%.1f\n", used }' \
    "$work/$name.threads0" "$work/$name.threads1" | sort -rn | paste -sd ' ')
  echo "$name: CPU ${cpu[$name]} % of a core, RSS ${rss[$name]} MB, broker ${broker_cpu[$name]} %" >&2
}

# figure NAME KEY: one value of the latency subscriber's figures line.
figure() { tr ' ' '\n' <<<"${figures[$1]:-}" | sed -n "s/^$2=//p"; }

mqtt=(--mqtt-host 127.0.0.1 --mqtt-port "$broker_port")
echo "line rate 18432 readings/s from lx40k-sim (noisy); mosquitto $("$broker_program" -h 2>&1 |
  sed -n 's/^mosquitto version //p') on 127.0.0.1:$broker_port, default settings;" \
  "$seconds s a round after a 5 s start; $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
run cli-off - "$build/lx40k" record --port "$work/sensor" --out "$work/cli-off"
run cli-qos0 0 "$build/lx40k" record --port "$work/sensor" --out "$work/cli-qos0" "${mqtt[@]}" \
  --mqtt-root bench/cli-qos0 --mqtt-qos 0
run cli-qos1 1 "$build/lx40k" record --port "$work/sensor" --out "$work/cli-qos1" "${mqtt[@]}" \
  --mqtt-root bench/cli-qos1 --mqtt-qos 1

# The window keeps its setting.ini in the working folder: one folder each, publishing off and on
# (the readings with QoS 0, the window's default).
window() {
  local name=$1 publish=$2
  mkdir -p "$work/$name"
  printf '[globalSetting]\npublish=%s\npublishHost=127.0.0.1\npublishPort=%d\npublishTopicRoot=bench/%s\n' \
    "$publish" "$broker_port" "$name" >"$work/$name/setting.ini"
  local qos=-
  [ "$publish" = true ] && qos=0
  run "$name" "$qos" env -C "$work/$name" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES='lx40k.*.debug=false' "$build/lx40k-d" --port "$work/sensor" --baud 921600 \
    --connect
}
window window-off false
window window-qos0 true

for name in cli-qos0 cli-qos1; do
  tail -n 1 "$work/$name.out"
done
echo
printf '%-46s %10s %10s %10s\n' "lx40k record" "off" "QoS 0" "QoS 1"
printf '%-46s %10s %10s %10s\n' "CPU, % of one core" "${cpu[cli-off]}" "${cpu[cli-qos0]}" "${cpu[cli-qos1]}"
printf '%-46s %10s %10s %10s\n' "  what publishing adds (target <= 5)" "" \
  "$(awk -v a="${cpu[cli-off]}" -v b="${cpu[cli-qos0]}" 'BEGIN { printf "%+.1f", b - a }')" \
  "$(awk -v a="${cpu[cli-off]}" -v b="${cpu[cli-qos1]}" 'BEGIN { printf "%+.1f", b - a }')"
printf '%-46s %10s %10s %10s\n' "resident memory at the end, MB" "${rss[cli-off]}" "${rss[cli-qos0]}" "${rss[cli-qos1]}"
printf '%-46s %10s %10s %10s\n' "broker CPU, % of one core" "${broker_cpu[cli-off]}" \
  "${broker_cpu[cli-qos0]}" "${broker_cpu[cli-qos1]}"
printf '%-46s %10s %10s %10s\n' "readings messages received" "-" "$(figure cli-qos0 messages)" \
  "$(figure cli-qos1 messages)"
for key in median p90 p99 max; do
  printf '%-46s %10s %10s %10s\n' "latency arrival -> subscriber, $key, ms" "-" \
    "$(figure cli-qos0 "$key")" "$(figure cli-qos1 "$key")"
done
printf '%-46s %10s %10s %10s\n' "  newest reading of a message, median, ms" "-" \
  "$(figure cli-qos0 newest_median)" "$(figure cli-qos1 newest_median)"
printf '%-46s %10s %10s %10s\n' "  newest reading of a message, p99, ms" "-" \
  "$(figure cli-qos0 newest_p99)" "$(figure cli-qos1 newest_p99)"
printf '%-46s %10s %10s %10s\n' "broker's own round trip, median, ms" "-" \
  "$(figure cli-qos0 roundtrip_median)" "$(figure cli-qos1 roundtrip_median)"
printf '%-46s %10s %10s %10s\n' "broker's own round trip, p99, ms" "-" \
  "$(figure cli-qos0 roundtrip_p99)" "$(figure cli-qos1 roundtrip_p99)"
echo
printf '%-46s %10s %10s\n' "lx40k-d (window, offscreen)" "off" "QoS 0"
printf '%-46s %10s %10s\n' "CPU, % of one core" "${cpu[window-off]}" "${cpu[window-qos0]}"
printf '%-46s %10s %10s\n' "  what publishing adds" "" \
  "$(awk -v a="${cpu[window-off]}" -v b="${cpu[window-qos0]}" 'BEGIN { printf "%+.1f", b - a }')"
printf '%-46s %10s %10s\n' "resident memory at the end, MB" "${rss[window-off]}" "${rss[window-qos0]}"
printf '%-46s %10s %10s\n' "broker CPU, % of one core" "${broker_cpu[window-off]}" "${broker_cpu[window-qos0]}"
printf '%-46s %10s %10s\n' "latency arrival -> subscriber, median, ms" "-" "$(figure window-qos0 median)"
printf '%-46s %10s %10s\n' "latency arrival -> subscriber, p99, ms" "-" "$(figure window-qos0 p99)"
printf '%-46s %10s %10s\n' "broker's own round trip, median, ms" "-" \
  "$(figure window-qos0 roundtrip_median)"
printf '%-46s %10s %10s\n' "broker's own round trip, p99, ms" "-" "$(figure window-qos0 roundtrip_p99)"
echo
echo "threads of each program, % of one core, busiest first:"
for name in cli-off cli-qos0 cli-qos1 window-off window-qos0; do
  printf '  %-12s %s\n' "$name" "${threads[$name]}"
done
echo
echo "A reading's arrival is the time of the serial worker's read (whole ms): the worker gathers" \
  "a read for up to ~10 ms and hands readings on about every 35 ms, so the latency includes the" \
  "program's own gathering (the oldest reading of a message waited for the whole batch, the newest" \
  "least). The broker's round trip: small messages of the latency subscriber's own, ~30 a second," \
  "through the same broker on a connection of their own."
