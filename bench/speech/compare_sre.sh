#!/usr/bin/env bash
# The reading engine against the Speech Rule Engine on the same 1,000 formulas: the
# reading benchmark writes its formulas as MathML and times its own reading of them
# (English read-setting file, plain mode), the SRE script (sre/) times toSpeech on the
# MathML (English, ClearSpeak), and both per-formula times and their ratio are printed.
#
#   bench/speech/compare_sre.sh [BUILD_DIR]     (default: build, a Release build)
#
# Needs node and npm (scripts/install-deps.sh); the first run installs the pinned
# speech-rule-engine into bench/speech/sre/node_modules (git-ignored), which needs the
# npm registry. SRE_SECONDS sets how long the SRE script times (default 3).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
sre="$here/sre"
script=compare_sre.sh
# shellcheck source-path=SCRIPTDIR source=../support/bench_common.sh
source "$root/bench/support/bench_common.sh"

bench_require_tools node npm cmake ninja

if [[ ! -f "$sre/node_modules/speech-rule-engine/package.json" ]]; then
  echo "Installing speech-rule-engine into $sre/node_modules"
  (cd "$sre" && npm ci --no-audit --no-fund --loglevel=error)
fi

bench_build_target bench_speech_reading

bench_make_workdir

# Both C++ paths: the reading driver alone, and the export (driver, tidying, speaking).
bench_run bench_speech_reading --write_mathml="$work/formulas.mml" \
  --benchmark_filter='formulas/English/plain$' --benchmark_min_time=1 \
  --benchmark_out="$work/cpp.json" --benchmark_out_format=json
node "$sre/read_formulas.js" "$work/formulas.mml" --seconds="${SRE_SECONDS:-3}" --json >"$work/sre.json"

node - "$work/cpp.json" "$work/sre.json" <<'EOF'
const fs = require('fs');
const cpp = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const sre = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
const goal = 10;
console.log(`1,000 formulas, English, per formula:`);
console.log(`  Speech Rule Engine ${sre.version} toSpeech (clearspeak)   ${sre.per_formula_us.toFixed(2).padStart(9)} us` +
            `   ${sre.reading_chars.toFixed(0)} characters`);
let failed = false;
for (const b of cpp.benchmarks) {
  if (b.error_occurred) {
    console.log(`  ${b.name.padEnd(44)} error: ${b.error_message}`);
    failed = true;
    continue;
  }
  const us = b.per_formula * 1e6;
  const ratio = sre.per_formula_us / us;
  console.log(`  ${b.name.padEnd(44)} ${us.toFixed(2).padStart(9)} us   ${b.reading_chars.toFixed(0)} characters` +
              `   SRE/this ${ratio.toFixed(1)}x` + (b.reading_chars > 0 ? '' : '  (read nothing: not comparable)'));
  if (b.name.startsWith('OrvaneVXR_ReadW')) {
    const verdict = b.reading_chars > 0 ? (ratio >= goal ? 'met' : 'NOT met') : 'not measurable';
    console.log(`  goal: at least ${goal}x faster than SRE through OrvaneVXR_ReadW: ${verdict}`);
  }
}
process.exit(failed ? 1 : 0);
EOF
