#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks in bench/ use for comparison (never
# the build or the tests). Idempotent. Needs root for apt-get.
set -euo pipefail

packages=(
  # the media benchmark decodes the same files with ffmpeg's command-line tool
  ffmpeg
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
