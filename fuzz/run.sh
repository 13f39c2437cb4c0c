#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang in build/fuzz and runs each for SECONDS (default 60),
# PARALLEL at a time (default 4), on the CPUs in CPUS (default all). Never part of ./test.sh.
#   fuzz/run.sh [SECONDS] [TARGET...]       e.g.  CPUS=2-5 fuzz/run.sh 300 Json URL
# New inputs go to build/fuzz/corpus/<target>; the hand-made seeds in fuzz/corpus/<target> are
# read, never written (so are the archive fixtures in CORVANELLA_FIXTURES_DIR, by default
# ../shared/fixtures). A crash leaves its input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(sed -n 's/^corvanella_fuzz_target(\([A-Za-z]*\).*/\1/p' fuzz/CMakeLists.txt))
fi
cpus=${CPUS:-0-$(($(nproc) - 1))}
parallel=${PARALLEL:-4}
fixtures=${CORVANELLA_FIXTURES_DIR:-$PWD/../shared/fixtures}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCORVANELLA_FUZZ=ON -DCORVANELLA_SANITIZE=ON >/dev/null
mkdir -p build/fuzz/artifacts build/fuzz/logs
if ! taskset -c "$cpus" cmake --build build/fuzz -j "$parallel" --target "${targets[@]/%/_fuzz}" \
  >build/fuzz/logs/build.log 2>&1; then
  tail -30 build/fuzz/logs/build.log
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run() {
  local target=$1
  local corpus=build/fuzz/corpus/$target
  local options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536
                 -artifact_prefix=build/fuzz/artifacts/"$target"-)
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  # The archive readers also start from the shared archive fixtures, read in place.
  case $target in
    ZipArchive) seeds+=("$fixtures/zip") ;;
    RarArchive) seeds+=("$fixtures/rar" "$fixtures/rar/old") ;;
  esac
  if taskset -c "$cpus" "build/fuzz/fuzz/${target}_fuzz" "${options[@]}" "$corpus" "${seeds[@]}" \
    >"build/fuzz/logs/$target.log" 2>&1; then
    echo "$target: clean, $(grep -ao 'stat::number_of_executed_units: [0-9]*' \
      "build/fuzz/logs/$target.log" | grep -o '[0-9]*$' || true) runs"
  else
    echo "$target: FAULT, see build/fuzz/logs/$target.log"
  fi
}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run "$target" &
done
wait
