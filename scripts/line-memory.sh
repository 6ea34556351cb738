#!/bin/bash
# Memory per input byte of `quorvel-render --box` on one long line a+a+…+a:
# the maximum resident set of the run less that of a run on an empty line,
# divided by the line's length.
#   scripts/line-memory.sh [RENDERER] [BYTES...]
# RENDERER defaults to build-rel/src/render/quorvel-render, BYTES to 1000000 10000000.
set -euo pipefail
Renderer=${1:-build-rel/src/render/quorvel-render}
shift || true
Sizes=("$@")
[ ${#Sizes[@]} -gt 0 ] || Sizes=(1000000 10000000)
Folder=$(mktemp -d)
trap 'rm -rf "$Folder"' EXIT

# The largest resident set in kB of the renderer reading file $1.
MaxResident() {
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$Folder/time" \
    "$Renderer" --box <"$1" >/dev/null
  cat "$Folder/time"
}

printf '\n' >"$Folder/empty"
Empty=$(MaxResident "$Folder/empty")
for Bytes in "${Sizes[@]}"; do
  # "a" and then "+a" while the line is no longer than Bytes.
  Line=$(((Bytes - 1) / 2 * 2 + 1))
  { printf a; (yes '+a' || true) | (tr -d '\n' || true) | head -c $((Line - 1)); echo; } >"$Folder/line"
  Kept=$(MaxResident "$Folder/line")
  awk -v B="$Line" -v K="$Kept" -v E="$Empty" \
    'BEGIN { printf "%d bytes: %d kB, empty line %d kB: %.1f bytes per input byte\n", B, K, E, (K - E) * 1024 / B }'
done
