#!/usr/bin/env bash
# An open-ended fuzzing campaign, run by `scripts/setup.sh fuzz [SECONDS]` once it
# has built the targets; never part of the test command, whose fuzzing is a fixed
# number of runs from a fixed seed.
#   scripts/fuzz-campaign.sh SECONDS BUILD_FOLDER [TARGET...]   (the folder inside the tree)
# Every target of the build folder unless TARGETs (or QUORVEL_FUZZ_TARGETS, names
# separated by blanks) name some. QUORVEL_FUZZ_JOBS: jobs a target (half the cores
# by default); QUORVEL_FUZZ_SIDE_BY_SIDE: targets fuzzed at once (1 by default);
# QUORVEL_FUZZ_STORE: where the corpora grow.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=fuzz-lib.sh
. "$root/scripts/fuzz-lib.sh"

# One target for SECONDS with several jobs, on a corpus that grows outside the tree
# (seeded from the tree's). Writes its summary, and every crash found, to its run
# folder's summary file; fails when it found any.
fuzz_one() {
  local seconds=$1 f=$2 fuzz_jobs=$3 store=$4 name corpus out
  name=$(basename "$f")
  corpus="$store/$name/corpus"
  out="$store/$name/run-$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$corpus" "$out"
  cp -rn "$root/fuzz/$name/corpus/." "$corpus/"
  echo "Fuzzing $name for ${seconds}s with $fuzz_jobs jobs; corpus $corpus, logs $out"
  (cd "$out" && "$f" -jobs="$fuzz_jobs" -workers="$fuzz_jobs" -max_total_time="$seconds" \
    "${fuzz_limits[@]}" -print_final_stats=1 -artifact_prefix="$out/" "$corpus" \
    >"$out/fuzz.log" 2>&1) || true
  local units edges
  units=$(cat "$out"/fuzz-*.log 2>/dev/null |
    awk '/^stat::number_of_executed_units/ {n += $2} END {print n + 0}')
  edges=$(fuzz_edges "$out"/fuzz-*.log)
  local found=0
  {
    echo "  $name: $units runs in ${seconds}s x $fuzz_jobs jobs, cov: $edges edges;" \
      "corpus now $(find "$corpus" -type f | wc -l) inputs"
    report_artifacts "$name" "$f" "$out" && found=1
  } >"$out/summary" 2>&1
  cat "$out/summary"
  return $found
}

campaign() {
  local seconds=$1 dir=$2; shift 2
  local fuzz_jobs=${QUORVEL_FUZZ_JOBS:-$(( jobs > 2 ? jobs / 2 : 1 ))}
  local side_by_side=${QUORVEL_FUZZ_SIDE_BY_SIDE:-1}
  local store=${QUORVEL_FUZZ_STORE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-fuzz}
  local wanted=("$@") f name targets=() status=0 running=0
  [ ${#wanted[@]} -gt 0 ] || read -r -a wanted <<<"${QUORVEL_FUZZ_TARGETS:-}"
  for f in $(fuzz_targets "$dir"); do
    name=$(basename "$f")
    if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" $name "* ]]; then targets+=("$f"); fi
  done
  for name in "${wanted[@]}"; do
    [ -x "$root/$dir/fuzzers/$name" ] || { echo "no fuzz target $name in $dir" >&2; return 2; }
  done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $dir" >&2; return 2; }
  for f in "${targets[@]}"; do
    if [ "$running" -ge "$side_by_side" ]; then
      wait -n || status=1
      running=$((running - 1))
    fi
    fuzz_one "$seconds" "$f" "$fuzz_jobs" "$store" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
  done
  [ $status -eq 0 ] && echo "No crashes found." || echo "Crashes found (above)."
  return $status
}

[ $# -ge 2 ] || {
  echo "usage: scripts/fuzz-campaign.sh SECONDS BUILD_FOLDER [TARGET...]" >&2
  exit 2
}
campaign "$@"
