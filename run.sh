#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the program
# with the given arguments (a document to open, for example).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only the program and what it loads: the tests and benchmarks are test.sh's.
cmake --build build -j "$(nproc)" --target sayvane

if [[ ! -x build/bin/sayvane ]]; then
  echo "The main program sayvane was not built; see the build output above." >&2
  exit 2
fi
# Speech goes through the user's speech-dispatcher: start it when none runs (it does
# nothing when one does, and speech is merely silent when it cannot start).
speech-dispatcher --spawn >/dev/null 2>&1 || true
exec build/bin/sayvane "$@"
