#!/usr/bin/env bash
# The tag service and the clip encoder, measured through the whole program as a person uses
# them from the console, each beside a tool that does the same work:
#  - a tag rewrite of a 100 MB MP3 (song info screen: Edit, a new album, Save) beside ffmpeg
#    writing the same album into a new file (`-c copy -metadata`, the whole file rewritten as the
#    program rewrites it) and beside python3-mutagen saving the tag in place; the program's own
#    start and the screen's reading of the tags are taken out by a run that opens the same screen
#    and leaves it without saving; peak resident memory of both program runs;
#  - a 40 s ringtone cut from that song (ringtone maker: Save) beside
#    `ffmpeg -ss S -t 39.8 -c:a aac -b:a 256k` on the same song (the encoder's bit rate, the
#    song's channels and sample rate), in CPU seconds (the console waits on the real clock for
#    the encoder's thread), with a run that opens the maker without saving taken out.
# Rounds alternate (TAG_ROUNDS of each, default 5); medians with their ranges; ratios are
# peer / program, above 1 when the program is faster. Checks that each run really did its work
# (the album in the tag; a 39.8 s clip with the channels and sample rate of ffmpeg's) and prints
# the machine's load.
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
source bench/lib/stats.sh

build_bench corvanella
program="$bench_build/app/corvanella"

make_work_folder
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
album_of() { ffprobe -v error -show_entries format_tags=album -of csv=p=0 "$1"; }
mutagen_album() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from mutagen.id3 import ID3, TALB
tag = ID3(sys.argv[1])
tag.add(TALB(encoding=3, text=["Road Songs"]))
tag.save(v2_version=3)
PY
}
# Program run less the run without saving, one pair per line.
differences() { paste -d' ' "$1" "$2" | awk -v f="$3" '{ split($0, a, " "); print a[f] - a[f + 3] }'; }

for _ in $(seq "${TAG_ROUNDS:-5}"); do
  script 'tap "Files"' 'tap "song.mp3"' 'tap "Song Info"' 'wait 1.1' 'tap "Edit"' \
    'tap "Album" 2' 'type "Road Songs"' 'tap "Save"'
  run >>"$work/save"
  [ "$(album_of "$work/home/Documents/song.mp3")" = "Road Songs" ] ||
    { echo "the rewrite did not write the tag"; exit 1; }
  script 'tap "Files"' 'tap "song.mp3"' 'tap "Song Info"' 'wait 1.1' 'tap "Edit"' \
    'tap "Album" 2' 'type "Road Songs"'
  run >>"$work/view"

  rm -f "$work/tagged.mp3"
  sync
  seconds ffmpeg -v error -nostdin -y -i "$work/song.mp3" -map 0 -c copy -id3v2_version 3 \
    -metadata album="Road Songs" "$work/tagged.mp3" >>"$work/ffmpeg_tag"
  [ "$(album_of "$work/tagged.mp3")" = "Road Songs" ] || { echo "ffmpeg wrote no tag"; exit 1; }
  if /usr/bin/python3 -c 'import mutagen' 2>/dev/null; then
    cp "$work/song.mp3" "$work/mutagen.mp3"
    sync
    seconds mutagen_album "$work/mutagen.mp3" >>"$work/mutagen_tag"
    [ "$(album_of "$work/mutagen.mp3")" = "Road Songs" ] || { echo "mutagen wrote no tag"; exit 1; }
  fi

  script 'tap "Files"' 'tap "song.mp3"' 'tap "Ringtone"' 'wait 1.1' 'tap "Save"' 'wait 20'
  run >>"$work/clip"
  clip="$work/home/Documents/song (Ringtone).m4r"
  ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip" | grep -q '^39\.8' ||
    { echo "the clip is not 39.8 s"; exit 1; }
  ours_layout=$(ffprobe -v error -show_entries stream=channels,sample_rate -of csv=p=0 "$clip")
  script 'tap "Files"' 'tap "song.mp3"' 'tap "Ringtone"' 'wait 1.1' 'wait 20'
  run >>"$work/maker"
  cpu ffmpeg -v error -nostdin -y -ss 0 -t 39.8 -i "$work/song.mp3" -c:a aac -b:a 256k \
    "$work/ffmpeg.m4a" >>"$work/ffmpeg_clip"
  theirs_layout=$(ffprobe -v error -show_entries stream=channels,sample_rate -of csv=p=0 "$work/ffmpeg.m4a")
  [ "$ours_layout" = "$theirs_layout" ] ||
    { echo "the clips differ in form: $ours_layout against $theirs_layout"; exit 1; }
done

differences "$work/save" "$work/view" 1 >"$work/rewrite"
differences "$work/clip" "$work/maker" 3 >"$work/encode"
echo "machine: $(machine_load)"
echo "tag rewrite of 100 MB: program $(median_range <"$work/rewrite"); ffmpeg -c copy $(median_range <"$work/ffmpeg_tag"), ratio $(speed_ratio "$(median <"$work/rewrite")" "$(median <"$work/ffmpeg_tag")")"
if [ -s "$work/mutagen_tag" ]; then
  echo "  mutagen (tag saved in place) $(median_range <"$work/mutagen_tag"), ratio $(speed_ratio "$(median <"$work/rewrite")" "$(median <"$work/mutagen_tag")")"
fi
echo "peak resident memory: with the rewrite $(cut -d' ' -f2 "$work/save" | sort -g | tail -1) KB, without $(cut -d' ' -f2 "$work/view" | sort -g | tail -1) KB"
echo "39.8 s clip at 256 kbit/s, CPU: program $(median_range <"$work/encode"); ffmpeg $(median_range <"$work/ffmpeg_clip"), ratio $(speed_ratio "$(median <"$work/encode")" "$(median <"$work/ffmpeg_clip")")"
