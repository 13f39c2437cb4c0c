#!/usr/bin/env bash
# Installs the Debian packages the benchmarks compare against (not needed by the build or the
# tests): Info-ZIP zip and unzip, GNU time, and unrar from Debian's non-free component.
# Idempotent: only what is missing is installed. Needs root for apt-get.
set -euo pipefail
source "$(dirname "$0")/lib/debian-packages.sh"

install_debian_packages "zip unzip coreutils time" "unrar"
