#!/usr/bin/env bash
# Installs what the benchmarks in bench/ compare against or drive: nginx (the reference file
# server), wrk (the HTTP load generator) and ffmpeg's command-line tool (the reference audio
# decoder). Benchmarks only; ./test.sh does not need them.
# Idempotent: only what is missing is installed. Needs root for apt-get.
set -euo pipefail

packages=(nginx-light wrk curl ffmpeg)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
