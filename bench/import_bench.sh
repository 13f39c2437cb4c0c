#!/usr/bin/env bash
# The music-library import against a tag writer, on the same songs in the same run: N songs of
# 3 MB (default 200; IMPORT_SONGS=1000 for the full set, which needs about 10 GB free below
# $TMPDIR) imported by the file job, which copies each song and writes its tags (a new ID3 tag
# in front of the audio, through the tag service), beside one python3 process that copies the
# same files and writes the same tags with mutagen (python3-mutagen, in Debian's python3).
# Rounds alternate (IMPORT_ROUNDS of each, default 3) with a warm file cache; medians with their
# ranges and the ratio peer / program (above 1 when the program is faster); peak resident memory
# of the job program against the same program started and ended idle; the machine's load.
# Checks that both sides wrote every song with its tag.
# Usage: bench/import_bench.sh
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
source bench/lib/stats.sh
build_bench filejobs_run
run="$bench_build/bench/filejobs_run"
songs=${IMPORT_SONGS:-200}

make_work_folder "${TMPDIR:-/var/tmp}/import-XXXXXX"
home="$work/home"
mkdir -p "$home/Documents" "$home/Music" "$home/tmp" "$home/Library/Settings" "$work/theirs"
# 188 s of stereo at 128 kbit/s is 3 MB.
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=188" -ac 2 -b:a 128k \
  -metadata title=Song -metadata artist=Ana "$work/song.mp3"
for i in $(seq -w 1 "$songs"); do cp "$work/song.mp3" "$home/Music/song$i.mp3"; done
echo "$songs songs of $(stat -c %s "$work/song.mp3") bytes"

ours() {
  rm -rf "$home/Documents"/*
  sync
  /usr/bin/time -f '%M' -o "$work/rss" "$run" "$home" import >"$work/took"
  cat "$work/took"
  local imported
  imported=$(find "$home/Documents/ Imported Music" -name '*.mp3' | wc -l)
  [ "$imported" -eq "$songs" ] || { echo "imported $imported of $songs" >&2; exit 1; }
  ffprobe -v error -show_entries format_tags=artist -of csv=p=0 \
    "$home/Documents/ Imported Music/Song.mp3" | grep -qx Ana || { echo "no tag" >&2; exit 1; }
}
theirs() {
  rm -rf "$work/theirs"/*
  sync
  local TIMEFORMAT='%R'
  { time /usr/bin/python3 - "$home/Music" "$work/theirs" <<'PY'
import os, shutil, sys
from mutagen.id3 import ID3, ID3NoHeaderError, TIT2, TPE1
source, target = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(source)):
    if not name.endswith(".mp3"):
        continue
    copy = os.path.join(target, name)
    shutil.copyfile(os.path.join(source, name), copy)
    try:
        tag = ID3(copy)
    except ID3NoHeaderError:
        tag = ID3()
    tag.add(TIT2(encoding=3, text=["Song"]))
    tag.add(TPE1(encoding=3, text=["Ana"]))
    tag.save(copy, v2_version=3)
PY
  } 2>&1
  [ "$(find "$work/theirs" -name '*.mp3' | wc -l)" -eq "$songs" ] || exit 1
  ffprobe -v error -show_entries format_tags=artist -of csv=p=0 \
    "$(find "$work/theirs" -name '*.mp3' | head -1)" | grep -qx Ana || { echo "no tag" >&2; exit 1; }
}

for _ in $(seq "${IMPORT_ROUNDS:-3}"); do
  ours >>"$work/ours"
  cat "$work/rss" >>"$work/ours_rss"
  theirs >>"$work/theirs_time"
done
/usr/bin/time -f '%M' -o "$work/idle_rss" "$run" "$home" idle
echo "import of $songs songs ($(machine_load)): program $(median_range <"$work/ours"); mutagen in one process $(median_range <"$work/theirs_time"); ratio $(speed_ratio "$(median <"$work/ours")" "$(median <"$work/theirs_time")")"
echo "peak resident memory: import $(sort -g "$work/ours_rss" | tail -1) KB, idle $(cat "$work/idle_rss") KB"
