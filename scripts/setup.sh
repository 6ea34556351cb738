#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvel and builds it.
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build, run every test
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libsimpleini-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-ipafont-gothic fonts-liberation2
  qt6-svg-dev  # SVG pictures read back to pixels in the picture tests
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure <build-dir> [cmake options...]
configure() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

build() { cmake --build "$root/$1" -j "$jobs"; }

run_tests() {
  local dir=$1
  (cd "$root/$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_fuzzers() {
  local dir=$1 seconds=${QUORVEL_FUZZ_SECONDS:-30}
  local found=0
  for f in "$root/$dir"/fuzzers/*; do
    [ -x "$f" ] || continue
    found=1
    local name work
    name=$(basename "$f")
    work=$(mktemp -d)
    [ -d "$root/fuzz/$name/corpus" ] && cp -r "$root/fuzz/$name/corpus/." "$work/"
    echo "Fuzzing $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -print_final_stats=0 "$work" >"$work.log" 2>&1 || {
      tail -n 60 "$work.log"; echo "fuzzer $name failed"; return 1; }
    tail -n 1 "$work.log"
    rm -rf "$work" "$work.log"
  done
  [ $found -eq 1 ] || echo "no fuzz targets"
}

cmd=${1:-}
case "$cmd" in
  run)
    install_missing
    configure build
    build build
    if [ -x "$root/build/src/app/quorvel" ]; then
      exec "$root/build/src/app/quorvel"
    elif [ -x "$root/build/src/render/quorvel-render" ]; then
      echo "The window is not built yet; the command-line renderer is:"
      exec "$root/build/src/render/quorvel-render" --help
    else
      echo "Built the formula libraries; no program to start yet."
    fi
    ;;
  test)
    install_missing
    configure build -DQUORVEL_WERROR=ON
    build build
    run_tests build
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    configure build-asan -DQUORVEL_WERROR=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF
    build build-asan
    run_tests build-asan
    CXX=clang++ configure build-fuzz -DQUORVEL_FUZZ=ON -DQUORVEL_WITH_QT=OFF \
      -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
    build build-fuzz
    run_fuzzers build-fuzz
    ;;
  *)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
