# Figures of repeated timings, for the benchmarks that run their rounds beside a peer.
# Usage: source this file; each function reads one number a line on standard input.

# The median (the lower middle one of an even count).
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# "median (lowest to highest)", in seconds with three decimals.
median_range() {
  sort -g | awk '{ a[NR] = $1 } END { printf "%.3f s (%.3f to %.3f)", a[int((NR + 1) / 2)], a[1], a[NR] }'
}

# How many times faster the program is than its peer, from their two medians: above 1 the
# program is faster.
speed_ratio() { echo "$1 $2" | awk '{ printf "%.2f", $2 / $1 }'; }

# The machine's load while the benchmark ran: the 1-minute load average and the core count.
machine_load() { echo "load $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores"; }
