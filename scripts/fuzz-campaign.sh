#!/usr/bin/env bash
# An open-ended fuzzing campaign, run by `scripts/setup.sh fuzz [SECONDS]` once it
# has built the targets; never part of the test command, whose fuzzing is a fixed
# number of runs from a fixed seed.
#   scripts/fuzz-campaign.sh SECONDS BUILD_FOLDER   (the folder inside the tree)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=fuzz-lib.sh
. "$root/scripts/fuzz-lib.sh"

# An open-ended campaign: each target for SECONDS with several jobs, on a corpus that
# grows outside the tree (seeded from the tree's), reporting every crash found.
campaign() {
  local seconds=$1 dir=$2 f name corpus out status=0
  local fuzz_jobs=${QUORVEL_FUZZ_JOBS:-$(( jobs > 2 ? jobs / 2 : 1 ))}
  local store=${QUORVEL_FUZZ_STORE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-fuzz}
  for f in $(fuzz_targets "$dir"); do
    name=$(basename "$f")
    corpus="$store/$name/corpus"
    out="$store/$name/run-$(date +%Y%m%d-%H%M%S)"
    mkdir -p "$corpus" "$out"
    cp -rn "$root/fuzz/$name/corpus/." "$corpus/"
    echo "Fuzzing $name for ${seconds}s with $fuzz_jobs jobs; corpus $corpus, logs $out"
    (cd "$out" && "$f" -jobs="$fuzz_jobs" -workers="$fuzz_jobs" -max_total_time="$seconds" \
      -print_final_stats=1 -artifact_prefix="$out/" "$corpus" >"$out/fuzz.log" 2>&1) || true
    local units
    units=$(cat "$out"/fuzz-*.log 2>/dev/null | awk '/^stat::number_of_executed_units/ {n += $2} END {print n + 0}')
    echo "  $name: $units runs in ${seconds}s x $fuzz_jobs jobs; corpus now $(ls "$corpus" | wc -l) inputs"
    report_artifacts "$name" "$f" "$out" && status=1
  done
  [ $status -eq 0 ] && echo "No crashes found." || echo "Crashes found (above)."
  return $status
}

[ $# -eq 2 ] || { echo "usage: scripts/fuzz-campaign.sh SECONDS BUILD_FOLDER" >&2; exit 2; }
campaign "$1" "$2"
