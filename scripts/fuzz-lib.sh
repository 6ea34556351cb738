# The fuzzing helpers that the test command's fixed run and the open-ended campaign
# share. Sourced; needs $root.

fuzz_targets() {
  local dir=$1
  for f in "$root/$dir"/fuzzers/*; do [ -x "$f" ] && echo "$f"; done
}

# Prints each input that made a target fail, as base64, with the command that replays
# it. Succeeds when there was any.
report_artifacts() {
  local name=$1 target=$2 folder=$3 a found=1
  for a in "$folder"/crash-* "$folder"/leak-* "$folder"/timeout-* "$folder"/oom-*; do
    [ -f "$a" ] || continue
    found=0
    echo "== $name failed on $(basename "$a"); reproducer (base64):"
    base64 -w0 "$a"; echo
    echo "   replay: echo '$(base64 -w0 "$a")' | base64 -d > /tmp/$name.input && $target /tmp/$name.input"
    echo "   then add the input to fuzz/$name/corpus/ (and a unit test where it shows a fault)"
  done
  return $found
}

# The line the test command's summary reads for target NAME from its libFuzzer LOG:
# "fuzz NAME: N runs".
fuzz_result_line() {
  local name=$1 log=$2 units
  units=$(awk '/^stat::number_of_executed_units/ { n = $2 } END { print n + 0 }' "$log")
  echo "fuzz $name: $units runs"
}

# What a target may take, on every run: a run that outgrows its memory, asks for a
# block of more than malloc_limit_mb at once, or takes longer than timeout seconds
# on one input fails.
fuzz_limits=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=25)

# The most edges (cov:) any of the libFuzzer logs given reached.
fuzz_edges() {
  cat "$@" 2>/dev/null | awk '{ for (i = 1; i < NF; i++) if ($i == "cov:" && $(i + 1) > n) n = $(i + 1) }
    END { print n + 0 }'
}
