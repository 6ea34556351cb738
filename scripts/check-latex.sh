#!/usr/bin/env bash
# Checks that KaTeX and MathJax accept every line quorvel-render --latex writes
# for a fixed set of formula lines (scripts/check-latex/lines.py), nesting up to
# 50 levels included, and for the character sweep (scripts/check-latex/sweep.py):
# every code point of the ranges there as an operand alone and among others,
# of which KaTeX must draw the operand's characters in their order. Needs node
# and npm; the two renderers, at fixed versions, are installed into a cache
# folder on first use.
#   scripts/check-latex.sh [BUILD-DIR]    (default: build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
render=${1:-$root/build}/src/render/quorvel-render
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/check-latex
[ -x "$render" ] || { echo "no $render: build quorvel-render first"; exit 2; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "needs node and npm"; exit 2; }
if [ ! -d "$cache/node_modules/katex" ] || [ ! -d "$cache/node_modules/mathjax-full" ]; then
  mkdir -p "$cache"
  (cd "$cache" && npm install --silent --no-audit --no-fund katex@0.16.11 mathjax-full@3.2.2)
fi
renderers() { NODE_PATH="$cache/node_modules" node "$root/scripts/check-latex/renderers.js" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
echo "formula lines:"
python3 "$root/scripts/check-latex/lines.py" | "$render" --latex | renderers || status=1
echo "character sweep:"
python3 "$root/scripts/check-latex/sweep.py" expect >"$work/expect"
python3 "$root/scripts/check-latex/sweep.py" lines | "$render" --latex |
  renderers --expect "$work/expect" || status=1
exit $status
