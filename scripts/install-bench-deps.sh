#!/usr/bin/env bash
# Installs the Debian packages the benchmarks compare against (not needed by the build or the
# tests): Info-ZIP zip and unzip, and unrar from Debian's non-free component.
# Idempotent: only what is missing is installed. Needs root for apt-get.
set -euo pipefail

packages=(zip unzip coreutils time)
nonfree_packages=(unrar)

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
