#!/usr/bin/env bash
# The download engine against curl, both fetching from nginx on loopback: a 1 GiB file, ten
# 100 MiB files at once, and ten under a limit, with the home first on tmpfs (/dev/shm) and then
# on disk (a folder under bench/ of this checkout, or the folder given as the first argument).
# Installs nginx and curl when they are missing (benchmarks only).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-bench-deps.sh
PATH="$PATH:/usr/sbin"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANELLA_BENCH=ON >/dev/null
cmake --build build/bench -j4 --target Downloads_bench >/dev/null

disk=${1:-$PWD/build/bench}  # the benchmark makes and removes a home folder of its own there
work=$(mktemp -d)
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # nginx workers read as another user
mkdir -p "$work/www" "$work/logs"
head -c $((1024 << 20)) /dev/urandom >"$work/www/big.bin"
head -c $((100 << 20)) /dev/urandom >"$work/www/small.bin"
chmod 644 "$work/www/"*

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/logs/error.log;
daemon off;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/logs;
  proxy_temp_path $work/logs;
  fastcgi_temp_path $work/logs;
  uwsgi_temp_path $work/logs;
  scgi_temp_path $work/logs;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
nginx -c "$work/nginx.conf" -e "$work/logs/error.log" &
nginx_pid=$!
until curl -s -o /dev/null "http://127.0.0.1:$port/small.bin"; do sleep 0.1; done

export CORVANELLA_BENCH_URL="http://127.0.0.1:$port"
echo "== home on tmpfs (/dev/shm)"
CORVANELLA_BENCH_DIR=/dev/shm build/bench/bench/Downloads_bench "${@:2}"
echo "== home on disk ($disk)"
CORVANELLA_BENCH_DIR="$disk" build/bench/bench/Downloads_bench "${@:2}"
