#!/usr/bin/env bash
# Measures Pellucine side by side with the command-line tools that do the
# same work (ls -F, grep -c, xxd, cat -v, vipsthumbnail, rm/rmdir) and prints
# one table. The data is made afresh in a temporary folder, removed at the end.
#
#   ./bench.sh [--rounds N] [--only WORD[,WORD...]]
#
# BENCH_DISPLAY=:N uses that X display for the start-up row (an Xvfb is
# started there when none runs); by default Xvfb picks a free one.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
peers=(xxd libvips-tools imagemagick xvfb libxcb1-dev)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPELLUCINE_BUILD_TESTS=OFF -DPELLUCINE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target Pellucine sidebyside_bench

data=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$data"
}
trap cleanup EXIT

# An X server of our own for the start-up row.
display="${BENCH_DISPLAY:-}"
if [ -n "$display" ] && [ -S "/tmp/.X11-unix/X${display#:}" ]; then
  : # already running: use it
elif [ -n "$display" ]; then
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$data/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$data/display" ] && break; sleep 0.1; done
  display=":$(head -n1 "$data/display")"
fi

mkdir "$data/work" "$data/other"
driver=(build-bench/bench/sidebyside_bench --data "$data/work" --program build-bench/Pellucine --display "$display"
        --other "$data/other" "$@")
# The moves to another file system go to a tmpfs of their own, mounted in a
# mount namespace of the driver's where the system allows it (as root):
# moved back and forth on a disk, a million files take most of an hour.
if [ "$(id -u)" -eq 0 ] && unshare -m --propagation private true 2>/dev/null; then
  unshare -m --propagation private sh -c 'mount -t tmpfs pellucine-bench "$0" || true; exec "$@"' \
    "$data/other" "${driver[@]}" | tee build-bench/last-table.md
else
  "${driver[@]}" | tee build-bench/last-table.md
fi
