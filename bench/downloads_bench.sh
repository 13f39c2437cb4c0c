#!/usr/bin/env bash
# The download engine against curl, both fetching from nginx on loopback: a 1 GiB file, ten
# 100 MiB files at once, and ten under a limit, with the home first on tmpfs (/dev/shm) and then
# on disk (a folder under bench/ of this checkout, or the folder given as the first argument).
# Installs nginx and curl when they are missing (benchmarks only).
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
source bench/lib/nginx.sh

build_bench Downloads_bench

disk=${1:-$bench_build}  # the benchmark makes and removes a home folder of its own there
work=$(mktemp -d)
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # nginx workers read as another user
mkdir -p "$work/www"
head -c $((1024 << 20)) /dev/urandom >"$work/www/big.bin"
head -c $((100 << 20)) /dev/urandom >"$work/www/small.bin"
chmod 644 "$work/www/"*

serve_with_nginx "$work" "$work/www"

export CORVANELLA_BENCH_URL="http://127.0.0.1:$nginx_port"
echo "== home on tmpfs (/dev/shm)"
CORVANELLA_BENCH_DIR=/dev/shm "$bench_build/bench/Downloads_bench" "${@:2}"
echo "== home on disk ($disk)"
CORVANELLA_BENCH_DIR="$disk" "$bench_build/bench/Downloads_bench" "${@:2}"
