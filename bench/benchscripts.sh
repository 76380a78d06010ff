# What the benchmark scripts share, sourced by them: /proc readings (Linux) and the simulator.
tick=$(getconf CLK_TCK)
# The CPU ticks a process has used so far, user and system.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Its resident memory in kB.
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# start_sensor BUILD LINK: the simulator at the line rate, noisy, at the path LINK once it is
# there (at most 10 s); its pid in $sensor_pid.
start_sensor() {
  rm -f "$2"
  "$1/tools/lx40k-sim" --rate 18432 --profile noisy --link "$2" >/dev/null 2>&1 &
  sensor_pid=$!
  for _ in $(seq 100); do [ -e "$2" ] && break; sleep 0.1; done
}
