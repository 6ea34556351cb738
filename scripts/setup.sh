#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvel and builds it.
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build, run every test
#   scripts/setup.sh fuzz [SECONDS]   open-ended fuzzing campaign (default 600 s a target)
#   scripts/setup.sh package  install what is missing, build the Debian package
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=fuzz-lib.sh
. "$root/scripts/fuzz-lib.sh"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-ipafont-gothic fonts-liberation2
  # a real X server with a window manager, for the tests labelled xvfb
  xvfb openbox x11-utils
  desktop-file-utils appstream groff-base  # desktop entry, metainfo, manual pages checked
  dpkg-dev  # dpkg-shlibdeps: the package's library dependencies
  lintian  # Debian's policy checks of the package, in scripts/check-package.sh
  # typing into the program's window on a display of its own, for the tests labelled xvfb
  xdotool
  qt6-translations-l10n  # Qt's own texts (edit box menus, standard dialogs) in the user's language
  qt6-svg-dev  # SVG pictures read back to pixels in the picture tests
  file  # cpack reads the programs' type with it to work out the package's dependencies
  locales  # the locale sources, to compile a locale with a decimal comma for a test
  time  # /usr/bin/time: the largest resident set of a run, for scripts/line-memory.sh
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

# Tests labelled xvfb need a real X server and window manager; the rest run offscreen.
# The caller's locale never decides a verdict (font names, decimal marks and Qt's own
# texts follow it); a test that needs another locale sets it itself.
run_tests() {
  local dir=$1
  local locale=(env -u LC_ALL -u LANGUAGE -u LC_MESSAGES -u LC_CTYPE -u LC_NUMERIC LANG=C.UTF-8)
  (cd "$root/$dir" && "${locale[@]}" QT_QPA_PLATFORM=offscreen ctest --output-on-failure \
    -j "$jobs" --timeout 300 -LE xvfb)
  (cd "$root/$dir" && "${locale[@]}" "$root/scripts/with-xvfb.sh" ctest --output-on-failure \
    --timeout 300 -L xvfb --no-tests=ignore)
}

# Every fuzz target over its corpus (each input a regression test), then a fixed number
# of mutations from a fixed seed: the same tree gives the same verdict on every run.
fuzz_runs=20000
fuzz_seed=1

run_fuzzers() {
  local dir=$1 f name work
  local targets
  targets=$(fuzz_targets "$dir")
  [ -n "$targets" ] || { echo "no fuzz targets"; return 1; }
  for f in $targets; do
    name=$(basename "$f")
    work=$(mktemp -d)
    cp -r "$root/fuzz/$name/corpus/." "$work/"
    echo "Fuzzing $name: its corpus, then $fuzz_runs runs from seed $fuzz_seed"
    (cd "$work" && "$f" -seed=$fuzz_seed -runs=$fuzz_runs -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" >"$work.log" 2>&1) || {
      tail -n 60 "$work.log"; report_artifacts "$name" "$f" "$work"; echo "fuzzer $name failed"
      return 1; }
    grep -E '^stat::number_of_executed_units' "$work.log" || tail -n 1 "$work.log"
    rm -rf "$work" "$work.log"
  done
}


# The Debian package, from a build made for installation, its programs built with
# Debian's hardening flags (fortified functions, stack protector, full RELRO with
# immediate binding, position-independent executables); prints its path.
package() {
  local flag; local -A flags  # CFLAGS are left out: the project has no C sources
  for flag in CPPFLAGS CXXFLAGS LDFLAGS; do
    flags[$flag]=$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $flag)
  done
  configure build-deb -DQUORVEL_INSTALLED_BUILD=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=${flags[CPPFLAGS]} ${flags[CXXFLAGS]}" \
    "-DCMAKE_EXE_LINKER_FLAGS=${flags[LDFLAGS]}" "-DCMAKE_SHARED_LINKER_FLAGS=${flags[LDFLAGS]}"
  build build-deb >&2
  rm -f "$root"/build-deb/quorvel_*.deb
  (cd "$root/build-deb" && cpack -G DEB >/dev/null)
  ls "$root"/build-deb/quorvel_*.deb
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
    deb=$(package)
    "$root/scripts/check-package.sh" "$deb"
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
  package)
    install_missing
    package
    ;;
  fuzz)
    seconds=${2:-600}
    [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] ||
      { echo "usage: scripts/setup.sh fuzz [SECONDS]" >&2; exit 2; }
    install_missing
    CXX=clang++ configure build-fuzz -DQUORVEL_FUZZ=ON -DQUORVEL_WITH_QT=OFF \
      -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
    build build-fuzz
    exec "$root/scripts/fuzz-campaign.sh" "$seconds" build-fuzz
    ;;
  *)
    echo "usage: scripts/setup.sh run|test|package|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
