#!/usr/bin/env bash
# The whole program downloading as a person does it, beside curl: the program driven from its
# console with the Files tab shown, each address added through the Add dialog (the console
# leaping over the dialog's animations rather than waiting them out); one 1 GiB file,
# then ten 100 MiB files at once (Settings letting all run at once) beside ten curls at once,
# from nginx on loopback, alternating
# rounds, with the home on tmpfs (/dev/shm) and then on disk (a folder under build/ of this
# checkout, or the folder given as the first argument). Every file is checked against the
# served one. Prints a table of medians with their spread (program_downloads_run.py).
# Usage: bench/program_downloads_bench.sh [DISK_FOLDER [ROUNDS]]
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
source bench/lib/nginx.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j3 --target corvanella >/dev/null

disk=${1:-$PWD/build/program-downloads-bench}
rounds=${2:-5}
work=$(mktemp -d)
shm=$(mktemp -d /dev/shm/program-downloads-bench.XXXXXX)
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work" "$shm" "$disk"
}
trap cleanup EXIT
mkdir -p "$disk"
chmod 755 "$work"  # nginx workers read as another user
mkdir -p "$work/www"
head -c $((1024 << 20)) /dev/urandom >"$work/www/big.bin"
head -c $((100 << 20)) /dev/urandom >"$work/www/small-01.bin"
for i in 02 03 04 05 06 07 08 09 10; do ln "$work/www/small-01.bin" "$work/www/small-$i.bin"; done
chmod 644 "$work/www/"*

serve_with_nginx "$work" "$work/www"

echo "machine: $(nproc) cores, load average at start $(cut -d' ' -f1-3 /proc/loadavg)" \
  "(shared with other developers' builds and tests)"
run() { python3 bench/program_downloads_run.py build/release/app/corvanella \
  "http://127.0.0.1:$nginx_port" "$work/www" "$1" "$2" "$rounds"; }
run "$shm" tmpfs
run "$disk" disk | tail -n +3
