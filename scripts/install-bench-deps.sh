#!/usr/bin/env bash
# Installs what the benchmarks in bench/ compare against or drive: nginx (the reference file
# server), lighttpd with its WebDAV module (the reference for PROPFIND), wrk (the HTTP load
# generator), ffmpeg's command-line tool (the reference audio decoder), Info-ZIP zip and unzip,
# GNU time, and unrar from Debian's non-free component (the file jobs), SQLite's command-line
# shell (the host block list) and python3-mutagen (the tag writer the tag and import benchmarks
# compare against). Benchmarks only; ./test.sh does not need them.
# Idempotent: only what is missing is installed. Needs root for apt-get.
set -euo pipefail
source "$(dirname "$0")/lib/debian-packages.sh"

install_debian_packages "nginx-light lighttpd lighttpd-mod-webdav wrk curl ffmpeg zip unzip coreutils time qpdf poppler-utils sqlite3 python3-mutagen" "unrar"
