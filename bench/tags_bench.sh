#!/usr/bin/env bash
# The tag service and the clip encoder, measured through the whole program as a person uses
# them from the console:
#  - a tag rewrite of a 100 MB MP3 (song info screen: Edit, a new album, Save) beside copying
#    the file with `cp` (the floor); the program's own start and the screen's reading of the
#    tags are taken out by a run that opens the same screen and leaves it without saving;
#    peak resident memory of both program runs;
#  - a 40 s ringtone cut from that song (ringtone maker: Save) beside
#    `ffmpeg -ss S -t 40 -c:a aac` on the same song, in CPU seconds (the console waits on the real
#    clock for the encoder's thread), with a run that opens the maker without saving taken out.
# Runs alternate, three of each; the best of each is reported. Checks that each run really did
# its work (the album in the tag, a 39.8 s clip).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-bench-deps.sh

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANELLA_BENCH=ON >/dev/null
cmake --build build/bench -j3 --target corvanella >/dev/null
program=$PWD/build/bench/app/corvanella

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"
# 6,250 s of stereo at 128 kbit/s is 100 MB.
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=6250" -ac 2 -b:a 128k \
  -metadata title=Long -metadata artist=Ana "$work/song.mp3"
echo "test file: $(stat -c %s "$work/song.mp3") bytes"

script() { printf '%s\n' "$@" >"$work/script"; }
# Wall seconds, peak resident kilobytes and CPU seconds of one program run on a fresh copy of
# the song.
run() {
  rm -rf "$work/home/Documents"/*
  cp "$work/song.mp3" "$work/home/Documents/song.mp3"
  sync
  CORVANELLA_AUDIO_DEVICE=none /usr/bin/time -f '%e %M %U %S' -o "$work/time" \
    "$program" --home "$work/home" --script "$work/script" >/dev/null 2>&1
  awk '{ print $1, $2, $3 + $4 }' "$work/time"
}
seconds() { local TIMEFORMAT='%R'; { time "$@" >/dev/null 2>&1; } 2>&1; }
cpu() { local TIMEFORMAT='%U %S'; { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'; }
best() { sort -g | head -1; }

for _ in 1 2 3; do
  script 'tap "Files"' 'tap "song.mp3"' 'tap "Song Info"' 'wait 1.1' 'tap "Edit"' \
    'tap "Album" 2' 'type "Road Songs"' 'tap "Save"'
  run >>"$work/save"
  ffprobe -v error -show_entries format_tags=album -of csv=p=0 "$work/home/Documents/song.mp3" |
    grep -qx "Road Songs" || { echo "the rewrite did not write the tag"; exit 1; }
  script 'tap "Files"' 'tap "song.mp3"' 'tap "Song Info"' 'wait 1.1' 'tap "Edit"' \
    'tap "Album" 2' 'type "Road Songs"'
  run >>"$work/view"
  seconds cp "$work/song.mp3" "$work/copy.mp3" >>"$work/cp"
  rm -f "$work/copy.mp3"

  script 'tap "Files"' 'tap "song.mp3"' 'tap "Ringtone"' 'wait 1.1' 'tap "Save"' 'wait 20'
  run >>"$work/clip"
  clip="$work/home/Documents/song (Ringtone).m4r"
  ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip" | grep -q '^39\.8' ||
    { echo "the clip is not 39.8 s"; exit 1; }
  script 'tap "Files"' 'tap "song.mp3"' 'tap "Ringtone"' 'wait 1.1' 'wait 20'
  run >>"$work/maker"
  cpu ffmpeg -v error -nostdin -y -ss 0 -t 40 -i "$work/song.mp3" -c:a aac \
    "$work/ffmpeg.m4a" >>"$work/ffmpeg"
done

awk -v save="$(cut -d' ' -f1 "$work/save" | best)" -v view="$(cut -d' ' -f1 "$work/view" | best)" \
    -v cp="$(best <"$work/cp")" -v rss_save="$(cut -d' ' -f2 "$work/save" | sort -g | tail -1)" \
    -v rss_view="$(cut -d' ' -f2 "$work/view" | sort -g | tail -1)" 'BEGIN {
  printf "tag rewrite of 100 MB: %.2f s (program run %.2f s less %.2f s without saving), cp %.2f s, ratio %.2f\n",
         save - view, save, view, cp, (save - view) / cp
  printf "peak resident memory: with the rewrite %d KB, without %d KB\n", rss_save, rss_view }'
awk -v clip="$(cut -d' ' -f3 "$work/clip" | best)" -v maker="$(cut -d' ' -f3 "$work/maker" | best)" \
    -v ff="$(best <"$work/ffmpeg")" 'BEGIN {
  printf "40 s clip, CPU: %.2f s (program run %.2f s less %.2f s without saving), ffmpeg %.2f s, ratio %.2f\n",
         clip - maker, clip, maker, ff, (clip - maker) / ff }'
