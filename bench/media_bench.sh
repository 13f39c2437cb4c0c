#!/usr/bin/env bash
# The audio stand-in and the player, measured: the time from a tap to the first sample of a
# 10 MB MP3, the CPU time per minute of decoded audio beside `ffmpeg -i x.mp3 -f null -` on the
# same file (best of three runs each), stepping through a queue of 10,000 songs, and resident
# memory while an hour-long MP3 plays through (on a virtual clock, so it takes seconds).
# Installs ffmpeg's command-line tool for the comparison (scripts/install-bench-deps.sh).
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"

build_bench Media_bench media_decode
bin="$bench_build/bench"

make_work_folder
# 655 s of stereo at 128 kbit/s is 10 MB.
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=655" -ac 2 -b:a 128k "$work/ten.mp3"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=3600" -ac 2 -b:a 128k "$work/hour.mp3"
echo "test file: $(stat -c %s "$work/ten.mp3") bytes, 655 s"

MEDIA_BENCH_MP3="$work/ten.mp3" "$bin/Media_bench" --benchmark_min_time=0.5

# User plus system CPU seconds of a command, the best of three runs.
cpu() {
  local best=""
  for _ in 1 2 3; do
    local TIMEFORMAT='%U %S'
    local t
    t=$({ time "$@" >/dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}
ours=$(cpu "$bin/media_decode" decode "$work/ten.mp3")
theirs=$(cpu ffmpeg -v error -nostdin -i "$work/ten.mp3" -f null -)
awk -v o="$ours" -v t="$theirs" 'BEGIN {
  printf "CPU per minute of decoded audio: ours %.3f s, ffmpeg %.3f s, ratio %.2f\n",
         o * 60 / 655, t * 60 / 655, o / t }'

"$bin/media_decode" play "$work/hour.mp3"
