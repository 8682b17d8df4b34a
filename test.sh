#!/usr/bin/env bash
# Installs what is missing, checks the include order of the folders, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs every test suite, then runs each
# fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# No file includes a folder that stands above its own.
./scripts/check-includes

JOBS=$(nproc)
# The sanitizers' reports need only line tables: full debug information costs about a
# tenth more compile time and makes every program larger.
LINES_ONLY_OPTIMISED="-O2 -gline-tables-only -DNDEBUG"
export QT_QPA_PLATFORM=offscreen

# Fuzz targets: a clang build of the input loaders, each run for a bounded time.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$LINES_ONLY_OPTIMISED" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$LINES_ONLY_OPTIMISED" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSAYVANE_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzzers -j "$JOBS"
ctest --test-dir build-fuzz --output-on-failure -j "$JOBS"

# The test suites.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSAYVANE_SANITIZE=ON \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build build-test -j "$JOBS"
ctest --test-dir build-test --output-on-failure -j "$JOBS"
