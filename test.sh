#!/usr/bin/env bash
# Builds Pellucine with its tests and runs every test headless: each test
# alone (ctest), then each test executable whole, so that no test passes only
# when it runs alone.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Release -DPELLUCINE_BUILD_TESTS=ON >/dev/null
cmake --build build-tests -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
(cd build-tests && ctest --output-on-failure -j"$(nproc)" --timeout 300)
scripts/test-executables-whole.sh build-tests
