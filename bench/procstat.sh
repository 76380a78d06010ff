# What the benchmark scripts read of a process in /proc (Linux), sourced by them.
tick=$(getconf CLK_TCK)
# The CPU ticks a process has used so far, user and system.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Its resident memory in kB.
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
