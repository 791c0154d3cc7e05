#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) into build-fuzz/ and runs each one for a
# bounded time.
#   ./fuzz.sh [--merge] [seconds [target...]]   seconds per target: 60, or FUZZ_SECONDS
# New inputs and any input that breaks a target's property, crashes it or
# hangs it stay in build-fuzz/corpus/<target>/ and build-fuzz/crashes/<target>/.
# With --merge, the new inputs that reach code the kept corpus does not join
# fuzz/corpus/<target>/, and the breaking inputs fuzz/crashes/<target>/, where
# ./test.sh replays them.
set -euo pipefail
cd "$(dirname "$0")"
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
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
  found="build-fuzz/corpus/$t"
  broken="build-fuzz/crashes/$t"
  mkdir -p "$found" "$broken"
  result=passed
  # A target may bound its memory more tightly: fuzz/<target>.options holds
  # libFuzzer flags that come after these, and so win.
  options=()
  [ -f "fuzz/$t.options" ] && read -r -a options < "fuzz/$t.options"
  # libFuzzer writes new inputs into the first folder only; the kept corpus
  # is read, never written.
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${options[@]}" \
      -artifact_prefix="$broken/" "$found" "fuzz/corpus/$t" >"$logs/$t.log" 2>&1; then
    result="FAILED (input kept in $broken/)"
    failed=1
    tail -n 40 "$logs/$t.log" >&2
  fi
  if [ "$merge" -eq 1 ]; then
    mkdir -p "fuzz/corpus/$t" "fuzz/crashes/$t"
    "$exe" -merge=1 "fuzz/corpus/$t" "$found" >"$logs/$t.merge.log" 2>&1 || true
    find "$broken" -maxdepth 1 -type f -exec cp -n {} "fuzz/crashes/$t/" \;
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -n 1)"
  printf '%-15s %12s  %s\n' "$t" "${runs:-?}" "$result"
done
[ "$merge" -eq 1 ] || echo "New inputs stay in build-fuzz/; ./fuzz.sh --merge adds them to fuzz/."
exit "$failed"
