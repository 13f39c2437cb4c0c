#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: only what is missing is installed. Needs root for apt-get.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libcurl4-openssl-dev libxml2-dev nlohmann-json3-dev
  libicu-dev libidn2-dev zlib1g-dev libmicrohttpd-dev libavahi-client-dev libtag1-dev
  libpng-dev libjpeg62-turbo-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev libmpg123-dev
  libasound2-dev libminizip-dev libsqlite3-dev libssl-dev
  curl openssl
  # makes the password-protected PDF files the Files tests open
  qpdf
  # WebDAV and browser clients that the file-server tests drive
  litmus cadaver chromium
)
# Packages only found in Debian's non-free component.
nonfree_packages=(libunrar-dev)

missing=()
for p in "${packages[@]}" "${nonfree_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

enable_nonfree() {
  local f
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    [ -f "$f" ] || continue
    if [[ "$f" == *.sources ]]; then
      grep -q 'non-free' "$f" || as_root sed -i -E '/^Components:/ s/$/ non-free/' "$f"
    else
      grep -q 'non-free' "$f" || as_root sed -i -E '/^deb / s/ main( |$)/ main non-free\1/' "$f"
    fi
  done
}

export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
for p in "${nonfree_packages[@]}"; do
  if ! apt-cache show "$p" >/dev/null 2>&1; then
    enable_nonfree
    as_root apt-get update -qq
    break
  fi
done
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
