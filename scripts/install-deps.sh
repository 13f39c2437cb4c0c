#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: only what is missing is installed. Needs root for apt-get.
set -euo pipefail
source "$(dirname "$0")/lib/debian-packages.sh"

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libcurl4-openssl-dev libxml2-dev nlohmann-json3-dev
  libicu-dev libidn2-dev zlib1g-dev libmicrohttpd-dev libavahi-client-dev libtag1-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev libstb-dev libpoppler-cpp-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev libmpg123-dev
  libasound2-dev libminizip-dev libsqlite3-dev libssl-dev
  curl openssl
  # makes the password-protected PDF files the Files tests open
  qpdf
  # ffprobe reads back the tags, clips and movies the media tests write
  ffmpeg
  # WebDAV and browser clients that the file-server tests drive
  litmus cadaver chromium
  # reads and writes the bookmark and history files beside the program in the store tests
  python3
)
# Packages only found in Debian's non-free component.
nonfree_packages=(libunrar-dev)

install_debian_packages "${packages[*]}" "${nonfree_packages[*]}"
