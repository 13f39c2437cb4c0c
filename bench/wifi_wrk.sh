#!/usr/bin/env bash
# The Wi-Fi file server beside nginx on the same folder, on loopback, both pinned to the same
# cores (wrk on the others) and measured in alternating rounds:
# - 4 KiB file, wrk keep-alive at 50, 200 and 1,000 connections: requests/s and p99, medians
#   of the rounds; once with the connection caps raised (all load comes from one address) and
#   once with the program's own caps, where wrk's refused connections are counted too;
# - memory (PSS: nginx's processes added up, shared pages counted once) at 1,000 connections
#   and 10 s after the load ends;
# - 1 GiB GET and PUT (every PUT's status and stored bytes checked);
# - the listing page (nginx: autoindex) and PROPFIND depth 1 of folders of 1,000, 10,000 and
#   100,000 entries: time and the server's peak memory above idle (a fresh server each).
# Benchmarks only. CORES (default 2) and ROUNDS (default 3) can be set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-bench-deps.sh
PATH="$PATH:/usr/sbin"
ulimit -n 65536 2>/dev/null || true
cores=${CORES:-2}
rounds=${ROUNDS:-3}
last_cpu=$(($(nproc) - 1))
server_cpus="0-$((cores - 1))"
client_cpus="$cores-$last_cpu"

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
mkdir -p "$home/Documents/put" "$home/tmp"
chmod 755 "$home" "$home/Documents"
chmod 777 "$home/Documents/put"  # nginx's workers store PUTs as their own user
head -c 4096 /dev/urandom >"$home/Documents/small.bin"
dd if=/dev/zero of="$work/big.bin" bs=1M count=1024 status=none
cp "$work/big.bin" "$home/Documents/big.bin"
for entries in 1000 10000 100000; do
  mkdir "$home/Documents/list$entries"
  (cd "$home/Documents/list$entries" && seq -f "entry %06g.txt" 1 "$entries" | xargs -d '\n' touch)
done
chmod -R a+rX "$home/Documents"

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other developers)"
echo "Servers on cores $server_cpus, wrk on cores $client_cpus"

# Starts wifi_serve (MODE [CONNECTIONS]) on the server cores; sets `ours` and `server_pid`.
start_server() {
  local fifo
  fifo=$(mktemp -u "$work/in.XXXX")
  mkfifo "$fifo"
  taskset -c "$server_cpus" build/bench/bench/wifi_serve "$home" "$@" <"$fifo" >"$fifo.port" 2>/dev/null &
  server_pid=$!
  pids+=("$server_pid")
  exec {keep}>"$fifo"  # holds its input open until the script ends
  until [ -s "$fifo.port" ]; do sleep 0.05; done
  ours=$(head -1 "$fifo.port")
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; }

theirs=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes $cores;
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
    autoindex on;
    location /put/ { dav_methods PUT; }
  }
}
CONF
mkdir -p "$work/nginx-body" && chmod 777 "$work/nginx-body"
taskset -c "$server_cpus" nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
pids+=("$nginx_pid")
until curl -s -o /dev/null "http://127.0.0.1:$theirs/"; do sleep 0.05; done

pss_kib() {  # the PSS of the given processes, added up
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(awk '$1 == "Pss:" { print $2 }' "/proc/$pid/smaps_rollup")))
  done
  echo "$total"
}
nginx_pss() { pss_kib "$nginx_pid" $(pgrep -P "$nginx_pid"); }
kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# wrk on the client cores: PORT CONNECTIONS -> "requests/s p99-ms errors memory-during memory-after"
run_wrk() {
  taskset -c "$client_cpus" wrk -t4 -c"$2" -d10s --latency "http://127.0.0.1:$1/small.bin" >"$work/wrk.txt" &
  local wrk_pid=$! during after
  sleep 5
  if [ "$1" = "$theirs" ]; then during=$(nginx_pss); else during=$(pss_kib "$server_pid"); fi
  wait "$wrk_pid"
  sleep 10
  if [ "$1" = "$theirs" ]; then after=$(nginx_pss); else after=$(pss_kib "$server_pid"); fi
  awk -v during="$during" -v after="$after" '
    /^Requests\/sec/ { rate = $2 }
    $1 == "99%" { v = $2; if (v ~ /us$/) { sub("us", "", v); v /= 1000 } else if (v ~ /ms$/) { sub("ms", "", v) } else if (v ~ /s$/) { sub("s", "", v); v *= 1000 } p99 = v }
    /Socket errors/ { gsub(",", ""); errors = $4 + $6 + $8 + $10 }
    /Non-2xx/ { errors += $5 }
    END { print rate, p99, errors + 0, during, after }' "$work/wrk.txt"
}

small_file_table() {  # title, then wifi_serve's arguments
  local title=$1
  shift
  start_server "$@"
  echo
  echo "4 KiB GET, wrk -t4 -d10s keep-alive, $title, medians of $rounds rounds:"
  printf '  %5s | %9s %8s %7s %9s %9s | %9s %8s %9s %9s | %5s\n' conns "ours r/s" "p99 ms" errors "PSS KiB" "10s after" \
    "nginx r/s" "p99 ms" "PSS KiB" "10s after" ratio
  local connections round
  for connections in 50 200 1000; do
    : >"$work/ours.txt"
    : >"$work/theirs.txt"
    for ((round = 0; round < rounds; round++)); do
      run_wrk "$ours" "$connections" >>"$work/ours.txt"
      run_wrk "$theirs" "$connections" >>"$work/theirs.txt"
    done
    local column values=()
    for column in 1 2 3 4 5; do values+=("$(awk -v c=$column '{ print $c }' "$work/ours.txt" | median)"); done
    for column in 1 2 4 5; do values+=("$(awk -v c=$column '{ print $c }' "$work/theirs.txt" | median)"); done
    printf '  %5d | %9.0f %8.2f %7d %9d %9d | %9.0f %8.2f %9d %9d | %5.2f\n' "$connections" "${values[@]}" \
      "$(awk -v a="${values[0]}" -v b="${values[5]}" 'BEGIN { print a / b }')"
  done
  stop_server
}
small_file_table "connection caps raised to 4,096" webdav 4096
all_rounds=$rounds
rounds=1
small_file_table "the program's own caps (1,024, 64 per address: wrk's extra connections are refused)" webdav
rounds=$all_rounds

start_server webdav 4096
best_time() {  # the best of three runs of a curl command: "seconds status"
  local best=999999 result t status
  for _ in 1 2 3; do
    result=$("$@" -s -o /dev/null -w '%{time_total} %{http_code}')
    read -r t status <<<"$result"
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best $status"
}
read -r get_ours _ < <(best_time curl "http://127.0.0.1:$ours/big.bin")
read -r get_theirs _ < <(best_time curl "http://127.0.0.1:$theirs/big.bin")
echo
echo "1 GiB GET: file server ${get_ours} s, nginx ${get_theirs} s"
read -r put_ours status_ours < <(best_time curl -T "$work/big.bin" "http://127.0.0.1:$ours/put/ours.bin")
read -r put_theirs status_theirs < <(best_time curl -T "$work/big.bin" "http://127.0.0.1:$theirs/put/theirs.bin")
stored() { if cmp -s "$1" "$work/big.bin"; then echo "stored whole"; else echo "NOT STORED"; fi; }
echo "1 GiB PUT: file server ${put_ours} s (last status $status_ours, $(stored "$home/Documents/put/ours.bin")), nginx ${put_theirs} s (last status $status_theirs, $(stored "$home/Documents/put/theirs.bin"))"
rm -f "$home/Documents/put/"*.bin
stop_server

echo
echo "Listing page and PROPFIND depth 1 (a fresh server for each; peak memory above idle):"
printf '  %7s | %10s %9s | %10s | %10s %9s\n' entries "page s" "peak KiB" "nginx s" "PROPFIND s" "peak KiB"
for entries in 1000 10000 100000; do
  start_server web
  idle=$(kib "$server_pid" VmRSS)
  page=$(curl -s -o "$work/page.html" -w '%{time_total}' "http://127.0.0.1:$ours/list$entries/")
  page_peak=$(($(kib "$server_pid" VmHWM) - idle))
  stop_server
  rows=$(grep -o 'class="evenrw"' "$work/page.html" | wc -l)
  [ "$rows" -eq "$entries" ] || echo "  listing page has $rows rows, not $entries"
  nginx_page=$(curl -s -o "$work/autoindex.html" -w '%{time_total}' "http://127.0.0.1:$theirs/list$entries/")
  start_server webdav
  idle=$(kib "$server_pid" VmRSS)
  propfind=$(curl -s -o "$work/propfind.xml" -w '%{time_total}' -X PROPFIND -H 'Depth: 1' "http://127.0.0.1:$ours/list$entries/")
  propfind_peak=$(($(kib "$server_pid" VmHWM) - idle))
  stop_server
  printf '  %7d | %10s %9d | %10s | %10s %9d\n' "$entries" "$page" "$page_peak" "$nginx_page" "$propfind" "$propfind_peak"
done
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
