#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) into build-fuzz/ and runs each one for a
# bounded time.
#   ./fuzz.sh [seconds [target...]]   seconds per target: 60, or FUZZ_SECONDS
# Inputs that reach new code join fuzz/corpus/<target>/; an input that breaks
# a target's property, crashes it or hangs it is kept in fuzz/crashes/<target>/,
# and ./test.sh replays both folders.
set -euo pipefail
cd "$(dirname "$0")"
seconds="${1:-${FUZZ_SECONDS:-60}}"
[ $# -gt 0 ] && shift
scripts/install-deps.sh --clang
source scripts/sanitizer-env.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DPELLUCINE_FUZZ=ON -DPELLUCINE_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build-fuzz/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && targets+=("${exe##*/fuzz_}")
  done
fi

export QT_QPA_PLATFORM=offscreen
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=0
printf '%-15s %12s  %s\n' target executions result
for t in "${targets[@]}"; do
  exe="build-fuzz/fuzz/fuzz_$t"
  mkdir -p "fuzz/corpus/$t" "fuzz/crashes/$t" "$logs/$t"
  result=passed
  # New inputs go to a scratch folder first; the merge keeps only those that
  # reach code the kept corpus does not.
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="fuzz/crashes/$t/" "$logs/$t" "fuzz/corpus/$t" >"$logs/$t.log" 2>&1; then
    result="FAILED (input kept in fuzz/crashes/$t/)"
    failed=1
    tail -n 40 "$logs/$t.log" >&2
  fi
  "$exe" -merge=1 "fuzz/corpus/$t" "$logs/$t" >"$logs/$t.merge.log" 2>&1 || true
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -n 1)"
  printf '%-15s %12s  %s\n' "$t" "${runs:-?}" "$result"
done
exit "$failed"
