#!/usr/bin/env bash
# Runs every test executable of a build folder whole, each in one process, as
# a user's program runs: ctest starts one process per test, which hides a
# test that only passes alone (state that one test leaves to the next).
#
#   scripts/test-executables-whole.sh BUILD_FOLDER [JOBS]
#
# Executables run side by side, JOBS at once (the number of cores unless
# given); each has TIMEOUT_SECONDS (900 unless set) before it counts as hung.
# The output of a failed or hung executable is printed; the script fails
# when any did.
set -euo pipefail
build="${1:?usage: $0 BUILD_FOLDER [JOBS]}"
jobs="${2:-$(nproc)}"
timeout_seconds="${TIMEOUT_SECONDS:-900}"
build="$(cd "$build" && pwd)"
export QT_QPA_PLATFORM=offscreen

mapfile -t executables < <(find "$build/tests" -maxdepth 1 -type f -name 'test_*' -perm -u+x | sort)
if [ "${#executables[@]}" -eq 0 ]; then
  echo "no test executables in $build/tests" >&2
  exit 1
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

run_one() {
  local exe="$1" logs="$2" timeout_seconds="$3"
  local name
  name="$(basename "$exe")"
  # Started in its own folder, so a test's stray file never lands in the build.
  local work="$logs/$name.work"
  mkdir -p "$work"
  local status=0
  (cd "$work" && timeout -k 10 "$timeout_seconds" "$exe" --gtest_brief=1) >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}
export -f run_one

printf '%s\n' "${executables[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$logs" "$timeout_seconds"

failed=0
for exe in "${executables[@]}"; do
  name="$(basename "$exe")"
  status="$(cat "$logs/$name.status" 2>/dev/null || echo missing)"
  if [ "$status" != 0 ]; then
    failed=$((failed + 1))
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
      echo "=== $name: hung (no end within ${timeout_seconds} s)"
    else
      echo "=== $name: failed (status $status)"
    fi
    cat "$logs/$name.log"
  fi
done
echo "test executables run whole: ${#executables[@]}, failed: $failed"
[ "$failed" -eq 0 ]
