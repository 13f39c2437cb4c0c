#!/usr/bin/env bash
# The Wi-Fi file server on loopback, measured with curl: GET of a 1 GiB file beside nginx
# serving the same file, the server's peak memory during a 1 GiB PUT (WebDAV mode) and a
# 1 GiB form upload (web-page mode), and the listing page and PROPFIND depth 1 of a folder of
# 10,000 entries. Installs what the benchmarks compare against when it is missing.
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"

build_bench wifi_serve

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
home="$work/home"
chmod 755 "$work"  # nginx workers read as another user
mkdir -p "$home/Documents/many" "$home/tmp" "$work/upload"
chmod 755 "$home" "$home/Documents"
dd if=/dev/zero of="$home/Documents/big.bin" bs=1M count=1024 status=none
cp "$home/Documents/big.bin" "$work/upload/big.bin"
(cd "$home/Documents/many" && seq -f "entry %05g.txt" 1 10000 | xargs -d '\n' touch)

# Starts wifi_serve in a mode; sets `port` and `server_pid`.
start_server() {
  local fifo="$work/in-$1"
  mkfifo "$fifo"
  "$bench_build/bench/wifi_serve" "$home" "$1" <"$fifo" >"$work/port-$1" 2>"$work/log-$1" &
  server_pid=$!
  pids+=("$server_pid")
  exec {keep}>"$fifo"  # holds its input open
  until [ -s "$work/port-$1" ]; do sleep 0.05; done
  port=$(head -1 "$work/port-$1")
}
kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
best_speed() {  # the best of three downloads, MiB/s
  local best=0 speed
  for _ in 1 2 3; do
    speed=$(curl -s -o /dev/null -w '%{speed_download}' "$1")
    best=$(awk -v a="$best" -v b="$speed" 'BEGIN { print (b > a ? b : a) }')
  done
  awk -v s="$best" 'BEGIN { printf "%.0f", s / 1048576 }'
}

start_server web
web_port=$port web_pid=$server_pid
web_idle=$(kib "$web_pid" VmRSS)
start_server webdav
dav_port=$port dav_pid=$server_pid
dav_idle=$(kib "$dav_pid" VmRSS)

nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events {}
http {
  access_log off;
  sendfile on;
  server { listen 127.0.0.1:$nginx_port; root $home/Documents; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
until curl -s -o /dev/null "http://127.0.0.1:$nginx_port/"; do sleep 0.05; done

ours=$(best_speed "http://127.0.0.1:$web_port/big.bin")
theirs=$(best_speed "http://127.0.0.1:$nginx_port/big.bin")
echo "GET 1 GiB: file server ${ours} MiB/s, nginx ${theirs} MiB/s, ratio $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"

put_time=$(curl -s -o /dev/null -w '%{time_total}' -T "$work/upload/big.bin" "http://127.0.0.1:$dav_port/put.bin")
echo "PUT 1 GiB: ${put_time} s, peak memory $(( ($(kib "$dav_pid" VmHWM) - dav_idle) / 1024 )) MiB above idle (${dav_idle} KiB)"
form_time=$(curl -s -o /dev/null -w '%{time_total}' -F "/=@$work/upload/big.bin;filename=form.bin" "http://127.0.0.1:$web_port/")
echo "Form upload 1 GiB: ${form_time} s, peak memory $(( ($(kib "$web_pid" VmHWM) - web_idle) / 1024 )) MiB above idle (${web_idle} KiB)"
cmp -s "$home/Documents/put.bin" "$work/upload/big.bin" && cmp -s "$home/Documents/form.bin" "$work/upload/big.bin" \
  && echo "Uploaded files are complete"

page=$(curl -s -o "$work/page.html" -w '%{time_total}' "http://127.0.0.1:$web_port/many/")
echo "Listing page of 10,000 entries: ${page} s, $(wc -c <"$work/page.html") bytes"
propfind=$(curl -s -o "$work/propfind.xml" -w '%{time_total}' -X PROPFIND -H 'Depth: 1' "http://127.0.0.1:$dav_port/many/")
echo "PROPFIND depth 1 of 10,000 entries: ${propfind} s, $(grep -o '<D:response>' "$work/propfind.xml" | wc -l) responses"
