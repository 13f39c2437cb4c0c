#!/usr/bin/env bash
# The video player measured beside ffmpeg's command-line tool: a snapshot at time t of a 1080p
# H.264 movie against `ffmpeg -ss t -i f -frames:v 1 x.png` (rounds alternating, SNAPSHOT_ROUNDS
# of each, default 9; process start included on both sides; medians with their ranges, and the
# ratio ffmpeg / ours, above 1 when the program is faster) with the two pictures compared by
# PSNR, which must be infinite or above 60 dB; a two-hour movie opened to its first picture; a
# subtitle file of 10,000 cues read. The machine's load is printed with the figures.
# Installs ffmpeg's command-line tool (scripts/install-bench-deps.sh).
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"

build_bench video_run
run="$bench_build/bench/video_run"

make_work_folder
ffmpeg -v error -f lavfi -i "testsrc2=duration=60:size=1920x1080:rate=25" -c:v libx264 \
  -preset veryfast -g 250 -pix_fmt yuv420p "$work/hd.mp4"
ffmpeg -v error -f lavfi -i "testsrc2=duration=7200:size=640x360:rate=5" -c:v libx264 \
  -preset ultrafast -g 250 -pix_fmt yuv420p "$work/long.mp4"
python3 - "$work/many.srt" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    for i in range(10000):
        s, e = i * 2000, i * 2000 + 1500
        t = lambda ms: "%02d:%02d:%02d,%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)
        out.write("%d\n%s --> %s\n<i>Line %d</i>\nsecond line\n\n" % (i + 1, t(s), t(e), i))
PY

source bench/lib/stats.sh
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

# On a frame's start, where both pick the same picture: between two starts ffmpeg takes the next
# frame, the player the one on screen.
t=37.32
: >"$work/ours"
: >"$work/theirs"
for _ in $(seq "${SNAPSHOT_ROUNDS:-9}"); do
  seconds "$run" snapshot "$work/hd.mp4" "$t" "$work/ours.png" >>"$work/ours"
  seconds ffmpeg -v error -y -ss "$t" -i "$work/hd.mp4" -frames:v 1 "$work/theirs.png" >>"$work/theirs"
done
psnr=$(ffmpeg -v info -i "$work/ours.png" -i "$work/theirs.png" -lavfi psnr -f null - 2>&1 |
  sed -n 's/.*average:\([^ ]*\).*/\1/p')
case "$psnr" in
  inf) ;;
  *) awk -v p="$psnr" 'BEGIN { exit !(p > 60) }' || { echo "the pictures differ: PSNR $psnr dB"; exit 1; } ;;
esac
echo "snapshot at $t s of 1080p H.264 ($(machine_load)): ours $(median_range <"$work/ours"), ffmpeg $(median_range <"$work/theirs"), speed ratio $(speed_ratio "$(median <"$work/ours")" "$(median <"$work/theirs")"); PSNR $psnr dB"
echo "opening a 2 h movie to its first picture: $("$run" open "$work/long.mp4" 2>/dev/null) s"
echo "reading 10,000 subtitle cues: $("$run" srt "$work/many.srt" 2>/dev/null) s"
