#!/usr/bin/env bash
# The Wi-Fi file server beside nginx (and lighttpd for WebDAV) on the same folder, on loopback,
# the servers pinned to the same cores (the clients on the others), in rounds that alternate
# which server goes first; every figure is the median of the rounds with their range:
# - 4 KiB file, wrk keep-alive at 50, 200 and 1,000 connections, with the program's own caps
#   (1,024 connections, 64 per address): the client's connections come from 16 loopback
#   addresses (127.0.0.2 ...), as from that many machines; requests/s, p99 and wrk's errors;
# - memory (PSS: nginx's processes added up, shared pages counted once) at 1,000 connections
#   and 10 s after the load ends;
# - 1 GiB GET and PUT (every PUT's status and stored bytes checked);
# - the listing page beside nginx's autoindex, of folders of 1,000, 10,000 and 100,000 entries
#   (every page checked to list them all): time, and our server's peak memory above idle (a
#   fresh server each round);
# - PROPFIND depth 1 of the same folders beside lighttpd's WebDAV, both servers warm (one
#   process each, asked again and again): time, the server's CPU time (all its threads), our
#   peak memory above idle; every reply checked to list all the entries.
# Benchmarks only. CORES (default 2) and ROUNDS (default 5) can be set; BUILD_DIR (default
# build/bench) names a Release build to use. `wifi_wrk.sh propfind` measures PROPFIND alone (of
# 100,000 entries; ENTRIES can name other sizes), `wifi_wrk.sh small` the 4 KiB GETs alone.
set -euo pipefail
source "$(dirname "$0")/lib/prepare.sh"
mode=${1:-all}
case $mode in
  all) list_sizes=${ENTRIES:-1000 10000 100000} ;;
  propfind) list_sizes=${ENTRIES:-100000} ;;
  small) list_sizes= ;;
  *)
    echo "usage: $0 [propfind|small]" >&2
    exit 2
    ;;
esac
ulimit -n 65536 2>/dev/null || true
cores=${CORES:-2}
rounds=${ROUNDS:-5}
sources=16
last_cpu=$(($(nproc) - 1))
server_cpus="0-$((cores - 1))"
client_cpus="$cores-$last_cpu"

build_bench wifi_serve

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
[ "$mode" = propfind ] || head -c 4096 /dev/urandom >"$home/Documents/small.bin"
if [ "$mode" = all ]; then
  dd if=/dev/zero of="$work/big.bin" bs=1M count=1024 status=none
  cp "$work/big.bin" "$home/Documents/big.bin"
fi
for entries in $list_sizes; do
  mkdir "$home/Documents/list$entries"
  (cd "$home/Documents/list$entries" && seq -f "entry %06g.txt" 1 "$entries" | xargs -d '\n' touch)
done
chmod -R a+rX "$home/Documents"

cc -O2 -shared -fPIC -o "$work/spread_sources.so" bench/lib/spread_sources.c -ldl

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other developers)"
echo "Servers on cores $server_cpus, clients on cores $client_cpus; $rounds rounds, medians [min-max]"

# Starts wifi_serve (MODE) on the server cores; sets `ours` and `server_pid`.
start_server() {
  local fifo
  fifo=$(mktemp -u "$work/in.XXXX")
  mkfifo "$fifo"
  taskset -c "$server_cpus" "$bench_build/bench/wifi_serve" "$home" "$1" <"$fifo" >"$fifo.port" 2>/dev/null &
  server_pid=$!
  pids+=("$server_pid")
  exec {keep}>"$fifo"  # holds its input open until the script ends
  until [ -s "$fifo.port" ]; do sleep 0.05; done
  ours=$(head -1 "$fifo.port")
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
theirs=$(free_port)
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

# lighttpd's WebDAV, for PROPFIND only.
lighttpd_port=$(free_port)
cat >"$work/lighttpd.conf" <<CONF
server.document-root = "$home/Documents"
server.bind = "127.0.0.1"
server.port = $lighttpd_port
server.pid-file = "$work/lighttpd.pid"
server.errorlog = "$work/lighttpd-error.log"
server.modules = ("mod_webdav")
webdav.activate = "enable"
webdav.is-readonly = "enable"
CONF
start_lighttpd() {
  taskset -c "$server_cpus" lighttpd -D -f "$work/lighttpd.conf" &
  lighttpd_pid=$!
  pids+=("$lighttpd_pid")
  until curl -s -o /dev/null "http://127.0.0.1:$lighttpd_port/"; do sleep 0.05; done
}
stop_lighttpd() { kill "$lighttpd_pid"; wait "$lighttpd_pid" 2>/dev/null || true; }

pss_kib() {  # the PSS of the given processes, added up
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(awk '$1 == "Pss:" { print $2 }' "/proc/$pid/smaps_rollup")))
  done
  echo "$total"
}
nginx_pss() { pss_kib "$nginx_pid" $(pgrep -P "$nginx_pid"); }
kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
# The median of the numbers on stdin with their range: "median [min-max]" (FORMAT for each).
summary() {
  sort -g | awk -v f="${1:-%.3f}" '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf f " [" f "-" f "]\n", m, v[1], v[NR] }'
}
median() { summary "$@" | cut -d' ' -f1; }
column_of() { awk -v c="$2" '{ print $c }' "$1"; }
# The median of column COLUMN-A of FILE-A over that of COLUMN-B of FILE-B (nan over 0).
ratio() { awk -v a="$(column_of "$1" "$2" | median)" -v b="$(column_of "$3" "$4" | median)" 'BEGIN { print b == 0 ? "nan" : a / b }'; }

# wrk on the client cores, its connections spread over the loopback addresses:
# PORT CONNECTIONS -> "requests/s p99-ms errors memory-during memory-after"
run_wrk() {
  SPREAD_SOURCES=$sources LD_PRELOAD="$work/spread_sources.so" \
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

if [ "$mode" != propfind ]; then
  start_server webdav
  echo
  echo "4 KiB GET, wrk -t4 -d10s keep-alive from $sources addresses, the program's own caps:"
  printf '  %5s | %-22s %-20s %6s %9s %9s | %-22s %-20s %9s %9s | %5s %5s\n' conns "ours r/s" "p99 ms" errors \
    "PSS KiB" "10s after" "nginx r/s" "p99 ms" "PSS KiB" "10s after" rate p99
  for connections in 50 200 1000; do
    : >"$work/ours.txt"
    : >"$work/theirs.txt"
    for ((round = 0; round < rounds; round++)); do
      if ((round % 2 == 0)); then
        run_wrk "$ours" "$connections" >>"$work/ours.txt"
        run_wrk "$theirs" "$connections" >>"$work/theirs.txt"
      else
        run_wrk "$theirs" "$connections" >>"$work/theirs.txt"
        run_wrk "$ours" "$connections" >>"$work/ours.txt"
      fi
    done
    printf '  %5d | %-22s %-20s %6s %9s %9s | %-22s %-20s %9s %9s | %5.2f %5.2f\n' "$connections" \
      "$(column_of "$work/ours.txt" 1 | summary %.0f)" "$(column_of "$work/ours.txt" 2 | summary %.2f)" \
      "$(column_of "$work/ours.txt" 3 | median %.0f)" "$(column_of "$work/ours.txt" 4 | median %.0f)" \
      "$(column_of "$work/ours.txt" 5 | median %.0f)" \
      "$(column_of "$work/theirs.txt" 1 | summary %.0f)" "$(column_of "$work/theirs.txt" 2 | summary %.2f)" \
      "$(column_of "$work/theirs.txt" 4 | median %.0f)" "$(column_of "$work/theirs.txt" 5 | median %.0f)" \
      "$(ratio "$work/ours.txt" 1 "$work/theirs.txt" 1)" \
      "$(ratio "$work/ours.txt" 2 "$work/theirs.txt" 2)"
  done
fi

if [ "$mode" = all ]; then
  # One timed curl: "seconds status".
  timed() { "$@" -s -o /dev/null -w '%{time_total} %{http_code}\n'; }
  stored() { if cmp -s "$1" "$work/big.bin"; then echo whole; else echo "NOT STORED"; fi; }
  : >"$work/get-ours.txt"
  : >"$work/get-theirs.txt"
  : >"$work/put-ours.txt"
  : >"$work/put-theirs.txt"
  put_checks=""
  for ((round = 0; round < rounds; round++)); do
    order=(ours theirs)
    ((round % 2 == 0)) || order=(theirs ours)
    for who in "${order[@]}"; do
      if [ "$who" = ours ]; then port=$ours; else port=$theirs; fi
      timed curl "http://127.0.0.1:$port/big.bin" >>"$work/get-$who.txt"
      timed curl -T "$work/big.bin" "http://127.0.0.1:$port/put/$who.bin" >>"$work/put-$who.txt"
      put_checks+="$who:$(tail -1 "$work/put-$who.txt" | cut -d' ' -f2):$(stored "$home/Documents/put/$who.bin") "
      rm -f "$home/Documents/put/$who.bin"
    done
  done
  stop_server
  echo
  echo "1 GiB GET: file server $(column_of "$work/get-ours.txt" 1 | summary) s, nginx $(column_of "$work/get-theirs.txt" 1 | summary) s"
  echo "1 GiB PUT: file server $(column_of "$work/put-ours.txt" 1 | summary) s, nginx $(column_of "$work/put-theirs.txt" 1 | summary) s"
  echo "  each PUT (server:status:stored): $put_checks"
fi

# How many entries a reply lists: ours and nginx's pages, ours and lighttpd's multistatus.
listed() {
  case $1 in
    page) grep -o 'class="evenrw"' "$2" | wc -l ;;
    autoindex) grep -c '^<a href="entry' "$2" ;;
    multistatus) grep -o '<[A-Za-z]*:response[ >]' "$2" | wc -l ;;
  esac
}
check_listed() {  # KIND FILE EXPECTED WHO
  local count
  count=$(listed "$1" "$2")
  [ "$count" -eq "$3" ] || echo "  $4 listed $count entries, not $3"
}
measure_ours() {  # MODE URL-PATH OUT [curl options]: "seconds peak-KiB"
  local mode=$1 path=$2 out=$3 idle t
  shift 3
  start_server "$mode"
  idle=$(kib "$server_pid" VmRSS)
  t=$(curl -s -o "$out" -w '%{time_total}' "$@" "http://127.0.0.1:$ours$path")
  echo "$t $(($(kib "$server_pid" VmHWM) - idle))"
  stop_server
}
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }
# One PROPFIND depth 1 of a warm server: "seconds server-CPU-seconds" (all its threads).
propfind_once() {  # PID PORT URL-PATH OUT
  local before t
  before=$(cpu_seconds "$1")
  t=$(curl -s -o "$4" -w '%{time_total}' -X PROPFIND -H 'Depth: 1' "http://127.0.0.1:$2$3")
  echo "$t $(awk -v a="$before" -v b="$(cpu_seconds "$1")" 'BEGIN { print b - a }')"
}

if [ "$mode" = all ]; then
  echo
  echo "Listing page beside nginx autoindex (s; our peak KiB above idle, a fresh server each time):"
  printf '  %7s | %-24s %8s | %-24s | %5s\n' entries "page s" "peak" "nginx s" ratio
  for entries in $list_sizes; do
    for f in page nginx; do : >"$work/$f.txt"; done
    for ((round = 0; round < rounds; round++)); do
      order=(ours theirs)
      ((round % 2 == 0)) || order=(theirs ours)
      for who in "${order[@]}"; do
        if [ "$who" = ours ]; then
          measure_ours web "/list$entries/" "$work/page.html" >>"$work/page.txt"
          check_listed page "$work/page.html" "$entries" "the listing page"
        else
          curl -s -o "$work/autoindex.html" -w '%{time_total}\n' "http://127.0.0.1:$theirs/list$entries/" >>"$work/nginx.txt"
          check_listed autoindex "$work/autoindex.html" "$entries" "nginx"
        fi
      done
    done
    printf '  %7d | %-24s %8s | %-24s | %5.2f\n' "$entries" \
      "$(column_of "$work/page.txt" 1 | summary)" "$(column_of "$work/page.txt" 2 | median %.0f)" \
      "$(column_of "$work/nginx.txt" 1 | summary)" "$(ratio "$work/nginx.txt" 1 "$work/page.txt" 1)"
  done
  echo "  (ratio: nginx's time over ours; above 1 we are faster)"
fi

if [ "$mode" != small ]; then
  echo
  echo "PROPFIND depth 1 beside lighttpd, both warm (one process each, asked again and again):"
  echo "  load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '  %7s | %-24s %-24s %9s | %-24s %-24s | %5s %5s\n' entries "ours s" "CPU s" "peak KiB" \
    "lighttpd s" "CPU s" time CPU
  start_server webdav
  idle=$(kib "$server_pid" VmRSS)
  start_lighttpd
  for entries in $list_sizes; do
    : >"$work/dav.txt"
    : >"$work/lighttpd.txt"
    # Each server's first reply fills its caches and the kernel's; it is not counted.
    propfind_once "$server_pid" "$ours" "/list$entries/" "$work/propfind.xml" >/dev/null
    check_listed multistatus "$work/propfind.xml" "$((entries + 1))" "our PROPFIND"
    propfind_once "$lighttpd_pid" "$lighttpd_port" "/list$entries/" "$work/lighttpd.xml" >/dev/null
    check_listed multistatus "$work/lighttpd.xml" "$((entries + 1))" "lighttpd"
    for ((round = 0; round < rounds; round++)); do
      order=(ours theirs)
      ((round % 2 == 0)) || order=(theirs ours)
      for who in "${order[@]}"; do
        if [ "$who" = ours ]; then
          propfind_once "$server_pid" "$ours" "/list$entries/" "$work/propfind.xml" >>"$work/dav.txt"
          check_listed multistatus "$work/propfind.xml" "$((entries + 1))" "our PROPFIND"
        else
          propfind_once "$lighttpd_pid" "$lighttpd_port" "/list$entries/" "$work/lighttpd.xml" >>"$work/lighttpd.txt"
          check_listed multistatus "$work/lighttpd.xml" "$((entries + 1))" "lighttpd"
        fi
      done
    done
    printf '  %7d | %-24s %-24s %9s | %-24s %-24s | %5.2f %5.2f\n' "$entries" \
      "$(column_of "$work/dav.txt" 1 | summary)" "$(column_of "$work/dav.txt" 2 | summary %.2f)" \
      "$(($(kib "$server_pid" VmHWM) - idle))" \
      "$(column_of "$work/lighttpd.txt" 1 | summary)" "$(column_of "$work/lighttpd.txt" 2 | summary %.2f)" \
      "$(ratio "$work/lighttpd.txt" 1 "$work/dav.txt" 1)" "$(ratio "$work/lighttpd.txt" 2 "$work/dav.txt" 2)"
  done
  stop_lighttpd
  stop_server
  echo "  (peak: our server's highest RSS above its idle one, over all the requests so far; the"
  echo "  last two columns: lighttpd's time and CPU over ours, above 1 we are faster or cheaper)"
fi
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
