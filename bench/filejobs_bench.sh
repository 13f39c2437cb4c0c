#!/usr/bin/env bash
# The batch file jobs against the usual tools, on the same data in the same run:
#   ZIP extraction of 10,000 small entries and of one 2 GiB entry against unzip;
#   ZIP compression of the same two trees against zip -r at the same level (9);
#   RAR extraction of a 1 GiB archive (stored entries, as the stored fixtures are) against
#   unrar x; a copy of the 2 GiB file against cp.
# Each figure is the best of three runs (warm file cache for both sides). Peak memory is the
# job program's maximum resident size minus that of the same program started and ended idle.
# Needs about 9 GiB free below $TMPDIR (default /var/tmp): the data, and the output of one job
# at a time. Usage: bench/filejobs_bench.sh
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
build_bench filejobs_run
run="$bench_build/bench/filejobs_run"

make_work_folder "${TMPDIR:-/var/tmp}/filejobs-XXXXXX"
home="$work/home"
docs="$home/Documents"
mkdir -p "$docs" "$home/tmp" "$home/Library/Settings" "$work/theirs"

echo "making the data..." >&2
python3 - "$docs" <<'PY'
import os, random, sys
docs = sys.argv[1]
random.seed(7)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 9)))
         for _ in range(5000)]
def text(n):
    out, size = [], 0
    while size < n:
        line = ' '.join(random.choice(words) for _ in range(12)) + '\n'
        out.append(line)
        size += len(line)
    return ''.join(out)[:n]
small = os.path.join(docs, 'small')
for d in range(100):
    os.makedirs(os.path.join(small, 'd%03d' % d))
    for f in range(100):
        with open(os.path.join(small, 'd%03d' % d, 'f%03d.txt' % f), 'w') as out:
            out.write(text(random.randint(1000, 4000)))
os.makedirs(os.path.join(docs, 'big'))
block = text(16 << 20).encode()
with open(os.path.join(docs, 'big', 'big.bin'), 'wb') as out:
    for i in range(128):
        out.write(block[i:] + block[:i])
PY
(cd "$docs" && zip -q -r small.zip small && zip -q big.zip big/big.bin)
"$run" makerar "$docs/big1g.rar" "$docs/big/big.bin" 64 16
mkdir -p "$docs/dest"

# Seconds and peak resident KiB of a command: "SECONDS KIB". A failed run is noted in
# $work/failed, which ends the benchmark at the next report.
measure() {
  if ! /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null; then
    echo "$*" >>"$work/failed"
    echo "0 0"
    return
  fi
  cat "$work/time"
}
# The best of three runs; `reset` runs before each, and the disk is given all that waits to be
# written, so that no run pays for the one before.
best() {
  local reset=$1 best_s="" best_kib=0 s kib
  shift
  for _ in 1 2 3; do
    eval "$reset"
    sync
    read -r s kib < <(measure "$@")
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s; fi
    [ "$kib" -gt "$best_kib" ] && best_kib=$kib
  done
  eval "$reset"  # what the runs wrote goes, so the disk holds one job's output at a time
  echo "$best_s $best_kib"
}

read -r _ idle_kib < <(measure "$run" "$home" idle)
printf "%-34s %9s %9s %6s %14s\n" "job" "ours s" "theirs s" "ratio" "peak over idle"
report() {
  local name=$1 ours=$2 theirs=$3
  if [ -e "$work/failed" ]; then
    echo "a run failed: $(cat "$work/failed")" >&2
    exit 1
  fi
  read -r ours_s ours_kib <<<"$ours"
  read -r theirs_s _ <<<"$theirs"
  printf "%-34s %9.2f %9.2f %6.2f %10d MiB\n" "$name" "$ours_s" "$theirs_s" \
    "$(awk -v a="$ours_s" -v b="$theirs_s" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
    $(((ours_kib - idle_kib) / 1024))
}

report "ZIP extract 10,000 entries" \
  "$(best 'rm -rf "$docs/small (1)"' "$run" "$home" extract small.zip)" \
  "$(best 'rm -rf "$work/theirs/small"' unzip -q "$docs/small.zip" -d "$work/theirs/small")"
report "ZIP extract one 2 GiB entry" \
  "$(best 'rm -rf "$docs/big (1)"' "$run" "$home" extract big.zip)" \
  "$(best 'rm -rf "$work/theirs/big"' unzip -q "$docs/big.zip" -d "$work/theirs/big")"
report "ZIP compress 10,000 files, level 9" \
  "$(best 'rm -f "$docs/small9.zip"' "$run" "$home" compress small small9.zip)" \
  "$(best 'rm -f "$work/theirs/small9.zip"' sh -c "cd '$docs' && zip -q -9 -r '$work/theirs/small9.zip' small")"
report "ZIP compress 2 GiB file, level 9" \
  "$(best 'rm -f "$docs/big9.zip"' "$run" "$home" compress big big9.zip)" \
  "$(best 'rm -f "$work/theirs/big9.zip"' sh -c "cd '$docs' && zip -q -9 -r '$work/theirs/big9.zip' big")"
report "RAR extract 1 GiB (stored)" \
  "$(best 'rm -rf "$docs/big1g"' "$run" "$home" extract big1g.rar)" \
  "$(best 'rm -rf "$work/theirs/rar"; mkdir -p "$work/theirs/rar"' unrar x -p- -idq "$docs/big1g.rar" "$work/theirs/rar/")"
report "copy 2 GiB file" \
  "$(best 'rm -rf "$docs/dest/big"' "$run" "$home" copy big dest)" \
  "$(best 'rm -rf "$work/theirs/copy"; mkdir -p "$work/theirs/copy"' cp -r "$docs/big" "$work/theirs/copy/")"
