#!/usr/bin/env bash
# Builds Pellucine and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELLUCINE_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/Pellucine "$@"
