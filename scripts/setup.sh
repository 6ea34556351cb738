#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvel and builds it.
#   scripts/setup.sh run    install what building and running need, build, start the program
#   scripts/setup.sh test   install what testing needs too, build, run every test
#   scripts/setup.sh fuzz [SECONDS]   open-ended fuzzing campaign (default 600 s a target)
#   scripts/setup.sh package  install what is missing, build the Debian package
# Each command shows its stages and their results; the detail (package installation,
# compiler output, test logs) goes to the log file it names, build/setup-COMMAND.log.
# `test` ends with a summary, the line "tests: N passed, N failed, N skipped" and, last,
# its verdict; its exit status is non-zero when any stage failed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=fuzz-lib.sh
. "$root/scripts/fuzz-lib.sh"

# What building and starting the program need.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  qt6-qpa-plugins  # the xcb platform: the window on an X display
  fonts-ipafont-gothic
  qt6-translations-l10n  # Qt's own texts (edit box menus, standard dialogs) in the user's language
)
# What building the Debian package needs besides.
package_packages=(
  dpkg-dev  # dpkg-shlibdeps: the package's library dependencies
  file  # cpack reads the programs' type with it to work out the package's dependencies
)
# What the tests need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format  # the layout of the sources, checked by scripts/check-format.sh
  clang libclang-rt-14-dev  # the fuzz targets
  fonts-liberation2
  # a real X server with a window manager, for the tests labelled xvfb
  xvfb openbox x11-utils
  # typing into the program's window on a display of its own, for the tests labelled xvfb
  xdotool
  desktop-file-utils appstream groff-base  # desktop entry, metainfo, manual pages checked
  lintian  # the package checked against Debian's policy
  qt6-svg-dev  # SVG pictures read back to pixels in the picture tests
  poppler-utils  # PDF pictures read back (page, fonts, text, pixels) in the picture tests
  locales  # the locale sources, to compile a locale with a decimal comma for a test
  time  # /usr/bin/time: the largest resident set of a run, for scripts/line-memory.sh
)
# What the fuzzing campaign needs.
fuzz_packages=(build-essential cmake ninja-build clang libclang-rt-14-dev)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The packages among the arguments that are not installed, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_packages() {
  [ $# -gt 0 ] || return 0
  echo "Installing: $*"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    install -y -qq --no-install-recommends "$@"
}

# configure <build-dir> [cmake options...]
configure() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

build() { cmake --build "$root/$1" -j "$jobs"; }

# Tests labelled xvfb need a real X server and window manager; the rest run offscreen.
# The caller's locale never decides a verdict (font names, decimal marks and Qt's own
# texts follow it); a test that needs another locale sets it itself. Both parts run,
# each leaving its results in Testing/setup-<part>.xml; fails when either failed.
run_tests() {
  local dir=$1 status=0
  local locale=(env -u LC_ALL -u LANGUAGE -u LC_MESSAGES -u LC_CTYPE -u LC_NUMERIC LANG=C.UTF-8)
  rm -f "$root/$dir"/Testing/setup-*.xml
  (cd "$root/$dir" && "${locale[@]}" QT_QPA_PLATFORM=offscreen ctest --output-on-failure \
    -j "$jobs" --timeout 300 -LE xvfb --output-junit "$root/$dir/Testing/setup-offscreen.xml") ||
    status=1
  (cd "$root/$dir" && "${locale[@]}" "$root/scripts/with-xvfb.sh" ctest --output-on-failure \
    --timeout 300 -L xvfb --no-tests=ignore --output-junit "$root/$dir/Testing/setup-xvfb.xml") ||
    status=1
  return $status
}

# The tests of the build without Qt: the Qt-free units alone, which must have some.
run_core_tests() {
  local dir=$1
  rm -f "$root/$dir"/Testing/setup-*.xml
  (cd "$root/$dir" && env -u LC_ALL -u LANGUAGE LANG=C.UTF-8 ctest --output-on-failure \
    -j "$jobs" --timeout 300 --no-tests=error --output-junit "$root/$dir/Testing/setup-core.xml")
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
    (cd "$work" && "$f" -seed=$fuzz_seed -runs=$fuzz_runs "${fuzz_limits[@]}" -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" >"$work.log" 2>&1) || {
      tail -n 60 "$work.log"; report_artifacts "$name" "$f" "$work"; echo "fuzzer $name failed"
      return 1; }
    fuzz_result_line "$name" "$work.log"
    rm -rf "$work" "$work.log"
  done
}


# The Debian package, from a build made for installation, its programs built with
# Debian's hardening flags (fortified functions, stack protector, full RELRO with
# immediate binding, position-independent executables); prints its path last.
package() {
  local flag; local -A flags  # CFLAGS are left out: the project has no C sources
  for flag in CPPFLAGS CXXFLAGS LDFLAGS; do
    flags[$flag]=$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $flag)
  done
  configure build-deb -DQUORVEL_INSTALLED_BUILD=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=${flags[CPPFLAGS]} ${flags[CXXFLAGS]}" \
    "-DCMAKE_EXE_LINKER_FLAGS=${flags[LDFLAGS]}" "-DCMAKE_SHARED_LINKER_FLAGS=${flags[LDFLAGS]}"
  build build-deb
  rm -f "$root"/build-deb/quorvel_*.deb
  (cd "$root/build-deb" && cpack -G DEB)
  ls "$root"/build-deb/quorvel_*.deb
}

check_package() {
  local deb
  package
  deb=$(ls "$root"/build-deb/quorvel_*.deb)
  "$root/scripts/check-package.sh" "$deb"
}

# ---- stages: each shows one line; its detail goes to the log ----

log=
stages=()          # in the order they are to run
declare -A label   # stage -> what it is called
declare -A result  # stage -> ok | FAILED (not set: not run)
declare -A counts  # stage -> its figures
declare -A first_line  # stage -> where its detail starts in the log
declare -A took    # stage -> seconds
declare -A skips   # stage -> its skipped tests, a line each: "name: reason"
failed=

# start_log COMMAND: the log of this run, build/setup-COMMAND.log, begun afresh.
start_log() {
  mkdir -p "$root/build"
  log="$root/build/setup-$1.log"
  echo "scripts/setup.sh $1 on $(date -u '+%Y-%m-%d %H:%M:%S UTC') as $(id -un)" >"$log"
  echo "Detail in ${log#"$root/"}"
}

# add_stage NAME LABEL: NAME runs later, in the order added.
add_stage() { stages+=("$1"); label[$1]=$2; }

# stage NAME COMMAND...: runs COMMAND with its output in the log, shows its result, and
# on failure the part of the log that tells why; a failure is kept in $failed. Never
# called where a failure is tested (if, ||, &&): there bash would ignore set -e inside
# COMMAND, and a stage would go on past its first failing command.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  printf '%-18s ' "${label[$name]}"
  printf '\n==== %s\n' "${label[$name]}" >>"$log"
  first_line[$name]=$(($(wc -l <"$log") + 1))
  set +e
  (set -e; "$@") >>"$log" 2>&1 </dev/null
  status=$?
  set -e
  stage_counts "$name"
  if [ $status -eq 0 ]; then
    result[$name]=ok
  else
    result[$name]=FAILED
    failed=$name
  fi
  took[$name]=$((SECONDS - start))
  printf '%-6s %4ds  %s\n' "${result[$name]}" "${took[$name]}" "${counts[$name]:-}"
  [ $status -eq 0 ] || show_failure "$name"
}

# The figures of stage NAME from what it left: test results, what the package check
# skipped, fuzz runs.
stage_counts() {
  local name=$1 files=()
  case $name in
    tests) files=("$root"/build/Testing/setup-*.xml) ;;
    core) files=("$root"/build-core/Testing/setup-*.xml) ;;
    asan_tests) files=("$root"/build-asan/Testing/setup-*.xml) ;;
    package)  # what the check could not do here, in its own words
      counts[$name]=$(stage_detail "$name" | sed -n 's/^check-package: \(.*skipped.*\)/\1/p' |
        paste -sd ';' -)
      return ;;
    format)
      counts[$name]=$(stage_detail "$name" | sed -n 's/^format: //p')
      return ;;
    fuzz)
      counts[$name]=$(stage_detail "$name" | sed -n 's/^fuzz \([^:]*\): \([0-9]*\) runs.*/\1 \2/p' |
        awk '{ s = s (s ? ", " : "") $1 " " $2 " runs" } END { print s }')
      return ;;
    *) return ;;
  esac
  local file tests=0 failures=0 skipped=0 n
  for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    n=$(junit_attribute tests "$file"); tests=$((tests + n))
    n=$(junit_attribute failures "$file"); failures=$((failures + n))
    n=$(junit_attribute skipped "$file"); skipped=$((skipped + n))
    n=$(junit_attribute disabled "$file"); skipped=$((skipped + n))
  done
  counts[$name]="$((tests - failures - skipped)) passed, $failures failed, $skipped skipped"
  skips[$name]=$(skipped_tests "${files[@]}")
  total_passed=$((total_passed + tests - failures - skipped))
  total_failed=$((total_failed + failures))
  total_skipped=$((total_skipped + skipped))
}
total_passed=0 total_failed=0 total_skipped=0

# junit_attribute NAME FILE: the number NAME of the test suite in ctest's JUnit file.
junit_attribute() {
  sed -n "s/^[[:space:]]*$1=\"\([0-9]*\)\".*/\1/p" "$2" | head -n 1 | grep . || echo 0
}

# The skipped tests in ctest's JUnit FILEs, a line each: "name: the reason it gave".
skipped_tests() {
  local file
  for file in "$@"; do
    [ -f "$file" ] || continue
    awk '
      /<testcase name="/ { match($0, /name="[^"]*"/); test = substr($0, RSTART + 6, RLENGTH - 7)
                           skipped = 0; reason = "" }
      /<skipped / { skipped = 1 }
      wanted { reason = $0; wanted = 0 }
      /: Skipped$/ { wanted = 1 }
      /<\/testcase>/ && skipped { print test ": " reason }' "$file"
  done | sort -u
}

stage_detail() { tail -n "+${first_line[$1]}" "$log"; }

# What tells why stage NAME failed: for tests, each failing test's output and ctest's
# list; else the stage's last lines.
show_failure() {
  local name=$1
  echo "---- ${label[$name]} failed; from ${log#"$root/"}:"
  case $name in
    tests | core | asan_tests)
      # ctest prints a failing test's output after its result line
      stage_detail "$name" | awk '
        /^Test project / { list = 0 }
        / Test +#[0-9]+: / { shown = ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/) }
        /^ +Start +[0-9]+: / { shown = 0 }
        /^[0-9]+% tests passed/ { shown = 0; list = 1 }
        shown && lines < 300 { print; lines++ }
        list && /tests passed|FAILED|Failed|Not Run|Timeout|Exception|Errors while/ { print }' ;;
    *) stage_detail "$name" | tail -n 40 ;;
  esac
  echo "----"
}

# The stages run, in order (stage_NAME each); after a failure the rest do not run.
run_stages() {
  local name
  for name in "${stages[@]}"; do
    "stage_$name"
    [ -z "$failed" ] || break
  done
}

# Every stage with its result and figures, the line of test counts, then the verdict:
# the last line.
summary() {
  local name passed=() skipped=()
  echo
  echo "Summary (detail in ${log#"$root/"}):"
  for name in "${stages[@]}"; do
    if [ -n "${result[$name]:-}" ]; then
      printf '  %-18s %-6s %4ds  %s\n' "${label[$name]}" "${result[$name]}" "${took[$name]}" \
        "${counts[$name]:-}"
      [ -z "${skips[$name]:-}" ] || sed 's/^/      skipped /' <<<"${skips[$name]}"
      [ "$name" = "$failed" ] || passed+=("${label[$name]}")
    else
      printf '  %-18s not run\n' "${label[$name]}"
      skipped+=("${label[$name]}")
    fi
  done
  echo "tests: $total_passed passed, $total_failed failed, $total_skipped skipped"
  if [ -z "$failed" ]; then
    echo "All passed: $(join_by ', ' "${passed[@]}")."
    return
  fi
  local verdict="FAILED: ${label[$failed]}"
  [ -z "${counts[$failed]:-}" ] || verdict+=" (${counts[$failed]})"
  [ ${#passed[@]} -eq 0 ] || verdict+="; passed: $(join_by ', ' "${passed[@]}")"
  [ ${#skipped[@]} -eq 0 ] || verdict+="; not run: $(join_by ', ' "${skipped[@]}")"
  echo "$verdict."
}

# join_by SEPARATOR WORD...: the words with SEPARATOR between them.
join_by() {
  local separator=$1 out=${2:-} word
  shift 2 || true
  for word in "$@"; do out+="$separator$word"; done
  echo "$out"
}

# ---- the stages ----

# The packages given, installed where missing; asks for sudo beforehand so that its
# password prompt is not hidden in the log.
need_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if [ ${#missing[@]} -gt 0 ] && [ ${#sudo[@]} -gt 0 ]; then sudo -v; fi
  counts[packages]="${#missing[@]} installed"
  [ ${#missing[@]} -gt 0 ] || counts[packages]="none missing"
  stage packages install_packages "${missing[@]}"
}

stage_build() {
  stage build eval 'configure build -DQUORVEL_WERROR=ON -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=ON; build build'
}
stage_format() { stage format "$root/scripts/check-format.sh"; }
stage_tests() { stage tests run_tests build; }
stage_core() {
  stage core eval 'configure build-core -DQUORVEL_WERROR=ON -DQUORVEL_WITH_QT=OFF \
    -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=OFF; build build-core; run_core_tests build-core'
}
stage_package() { stage package check_package; }
stage_asan_build() {
  stage asan_build eval 'configure build-asan -DQUORVEL_WERROR=ON -DQUORVEL_SANITIZE=ON \
    -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=OFF; build build-asan'
}
stage_asan_tests() {
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  stage asan_tests run_tests build-asan
}
configure_fuzz() {
  CXX=clang++ configure build-fuzz -DQUORVEL_FUZZ=ON -DQUORVEL_WITH_QT=OFF \
    -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
}
stage_fuzz() { stage fuzz eval 'configure_fuzz; build build-fuzz; run_fuzzers build-fuzz'; }

# packages_then STAGE COMMAND PACKAGE...: the run, package and fuzz commands' two stages,
# the missing PACKAGEs installed, then COMMAND (eval'd) as STAGE; exits when either fails.
packages_then() {
  local name=$1 command=$2
  shift 2
  add_stage packages "packages"; add_stage "$name" "$name"
  need_packages "$@"
  [ -z "$failed" ] || exit 1
  stage "$name" eval "$command"
  [ -z "$failed" ] || exit 1
}

cmd=${1:-}
case "$cmd" in
  run)
    start_log run
    packages_then build 'configure build -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF; build build' \
      "${run_packages[@]}"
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
    start_log test
    add_stage packages "packages"
    add_stage build "build"
    add_stage tests "tests"
    add_stage core "core (no Qt)"
    add_stage package "package check"
    add_stage asan_build "sanitizer build"
    add_stage asan_tests "sanitizer tests"
    add_stage fuzz "fuzz targets"
    add_stage format "format"
    # The stage functions are named stage_<name>; packages is the first.
    stage_packages() { need_packages "${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}"; }
    run_stages
    summary
    [ -z "$failed" ]
    ;;
  package)
    start_log package
    packages_then package package "${run_packages[@]}" "${package_packages[@]}"
    ls "$root"/build-deb/quorvel_*.deb
    ;;
  fuzz)
    seconds=${2:-600}
    [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] ||
      { echo "usage: scripts/setup.sh fuzz [SECONDS]" >&2; exit 2; }
    start_log fuzz
    packages_then build 'configure_fuzz; build build-fuzz' "${fuzz_packages[@]}"
    exec "$root/scripts/fuzz-campaign.sh" "$seconds" build-fuzz
    ;;
  *)
    echo "usage: scripts/setup.sh run|test|package|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
