# Sourced by the install scripts: install_debian_packages MAIN NONFREE installs the packages
# named in the two space-separated lists that are not installed yet; those of the second list
# come from Debian's non-free component, which is enabled when apt does not know them.
# Needs root for apt-get (sudo is used when not root).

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

install_debian_packages() {
  local -a main_packages nonfree_packages missing=()
  read -r -a main_packages <<<"$1"
  read -r -a nonfree_packages <<<"$2"
  local p
  for p in "${main_packages[@]}" "${nonfree_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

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
}
