#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build with every test, then the core tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then a bounded run of the engine's
# fuzzer (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Services the tests need.
bash scripts/start-services.sh

BUILD_DIR=build bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/build.sh -DLUMEKO_SANITIZE=ON \
  -DLUMEKO_WITH_QT=OFF -DLUMEKO_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L core --timeout 600)

bash scripts/fuzz.sh
