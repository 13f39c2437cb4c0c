# The start the benchmark scripts share. Usage, after `set -euo pipefail`:
#   source "$(dirname "$0")/lib/prepare.sh"
# Moves to the top of the tree, installs what the benchmarks compare against or drive
# (scripts/install-bench-deps.sh) and puts /usr/sbin, where nginx and lighttpd live, on the PATH.
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
scripts/install-bench-deps.sh
PATH="$PATH:/usr/sbin"

# The benchmarks' optimised build: BUILD_DIR, or build/bench.
bench_build=$(realpath -m "${BUILD_DIR:-build/bench}")

# Builds the TARGETs in the benchmarks' build.
build_bench() {
  cmake -S . -B "$bench_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANELLA_BENCH=ON >/dev/null
  cmake --build "$bench_build" -j3 --target "$@" >/dev/null
}

# Makes `work`, a temporary folder (from mktemp's TEMPLATE when given) that is removed at exit.
# A script with more to stop at exit sets its own trap instead.
make_work_folder() {
  work=$(mktemp -d ${1:+"$1"})
  trap 'rm -rf "$work"' EXIT
}
