#!/usr/bin/env bash
# The Wi-Fi file server beside nginx on the same folder, on loopback: requests per second and
# latency (wrk, keep-alive) for a 4 KiB file at 50, 200 and 1,000 connections, the server's
# memory at 1,000 connections, and 1 GiB GET and PUT times. Benchmarks only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-bench-deps.sh
PATH="$PATH:/usr/sbin"
ulimit -n 65536 2>/dev/null || true

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANELLA_BENCH=ON >/dev/null
cmake --build build/bench -j3 --target wifi_serve >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
home="$work/home"
chmod 755 "$work"
mkdir -p "$home/Documents" "$home/tmp"
chmod 755 "$home" "$home/Documents"
head -c 4096 /dev/urandom >"$home/Documents/small.bin"
dd if=/dev/zero of="$work/big.bin" bs=1M count=1024 status=none
cp "$work/big.bin" "$home/Documents/big.bin"
chmod 644 "$home/Documents/"*.bin

mkfifo "$work/in"
build/bench/bench/wifi_serve "$home" webdav 4096 <"$work/in" >"$work/port" 2>/dev/null &
server_pid=$!
pids+=("$server_pid")
exec {keep}>"$work/in"
until [ -s "$work/port" ]; do sleep 0.05; done
ours=$(head -1 "$work/port")

theirs=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
worker_rlimit_nofile 65536;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  client_max_body_size 0;
  client_body_temp_path $work/nginx-body;
  server {
    listen 127.0.0.1:$theirs backlog=4096;
    root $home/Documents;
    location /put/ { dav_methods PUT; create_full_put_path on; }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
until curl -s -o /dev/null "http://127.0.0.1:$theirs/"; do sleep 0.05; done

kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
nginx_kib() {  # resident memory of every nginx process
  local total=0 pid
  for pid in $(pgrep -f "nginx -c $work/nginx.conf" ; pgrep -P "$(pgrep -f "nginx -c $work/nginx.conf" | head -1)"); do
    total=$((total + $(kib "$pid" VmRSS)))
  done
  echo "$total"
}
run_wrk() {  # port connections -> "requests/s p99-ms"
  wrk -t4 -c"$2" -d10s --latency "http://127.0.0.1:$1/small.bin" >"$work/wrk.txt" &
  local wrk_pid=$!
  sleep 5
  if [ "$1" = "$ours" ]; then memory=$(kib "$server_pid" VmRSS); else memory=$(nginx_kib); fi
  wait "$wrk_pid"
  local rate p99
  rate=$(awk '/^Requests\/sec/ { print $2 }' "$work/wrk.txt")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub("us", "", v); v /= 1000 } else if (v ~ /ms$/) { sub("ms", "", v) } else if (v ~ /s$/) { sub("s", "", v); v *= 1000 } print v }' "$work/wrk.txt")
  echo "$rate $p99 $memory"
}

echo "4 KiB GET, wrk -t4 -d10s, keep-alive:"
for connections in 50 200 1000; do
  read -r our_rate our_p99 our_memory < <(run_wrk "$ours" "$connections")
  read -r their_rate their_p99 their_memory < <(run_wrk "$theirs" "$connections")
  printf '  %4d connections: file server %8.0f req/s p99 %6.1f ms %6d KiB | nginx %8.0f req/s p99 %6.1f ms %6d KiB | ratio %.2f\n' \
    "$connections" "$our_rate" "$our_p99" "$our_memory" "$their_rate" "$their_p99" "$their_memory" \
    "$(awk -v a="$our_rate" -v b="$their_rate" 'BEGIN { print a / b }')"
done

best_time() {  # the best of three runs of a curl command, seconds
  local best=999999 t
  for _ in 1 2 3; do
    t=$("$@" -s -o /dev/null -w '%{time_total}')
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}
get_ours=$(best_time curl "http://127.0.0.1:$ours/big.bin")
get_theirs=$(best_time curl "http://127.0.0.1:$theirs/big.bin")
echo "1 GiB GET: file server ${get_ours} s, nginx ${get_theirs} s"
put_ours=$(best_time curl -T "$work/big.bin" "http://127.0.0.1:$ours/put.bin")
put_theirs=$(best_time curl -T "$work/big.bin" "http://127.0.0.1:$theirs/put/put.bin")
echo "1 GiB PUT: file server ${put_ours} s, nginx ${put_theirs} s"
