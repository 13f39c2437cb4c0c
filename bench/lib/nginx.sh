# Serves a folder with nginx on a free loopback port, for the benchmarks that download from it.
# Usage: source this file, then `serve_with_nginx WORK ROOT`: writes its configuration and logs
# under WORK, sets `nginx_port` and `nginx_pid`, and returns once a file request is answered.
# The caller stops it (kill "$nginx_pid") when done. WORK and ROOT must be readable by nginx's
# workers, which run as another user.

serve_with_nginx() {
  local work=$1 root=$2
  mkdir -p "$work/logs"
  nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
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
    listen 127.0.0.1:$nginx_port;
    root $root;
  }
}
CONF
  nginx -c "$work/nginx.conf" -e "$work/logs/error.log" &
  nginx_pid=$!
  until curl -s -o /dev/null "http://127.0.0.1:$nginx_port/"; do sleep 0.1; done
}
