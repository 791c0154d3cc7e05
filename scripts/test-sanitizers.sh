#!/usr/bin/env bash
# Builds the whole test suite with clang's AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test headless,
# each alone (ctest) and then each test executable whole.
# Any finding fails its test; line tables are enough for its stack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --clang
source scripts/sanitizer-env.sh
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DPELLUCINE_SANITIZE=ON -DPELLUCINE_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
(cd build-asan && ctest --output-on-failure -j"$(nproc)" --timeout 600)
TIMEOUT_SECONDS=2400 scripts/test-executables-whole.sh build-asan
