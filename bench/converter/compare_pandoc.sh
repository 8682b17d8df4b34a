#!/usr/bin/env bash
# The converter's exports against pandoc as a yardstick: the benchmark times the LaTeX and
# the XHTML-with-MathML export of the 5,000-paragraph document; in the same run pandoc
# converts that LaTeX export to HTML with MathML (-f latex -t html --mathml). Each time
# and pandoc's time over it are printed; the goal is at least five times faster than
# pandoc for both exports.
#
#   bench/converter/compare_pandoc.sh [BUILD_DIR]   (default: build, a Release build)
#
# Needs pandoc (scripts/install-deps.sh). PANDOC_RUNS sets how often pandoc converts the
# file (default 3; the fastest run counts).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build}
runs=${PANDOC_RUNS:-3}
script=compare_pandoc.sh
# shellcheck source-path=SCRIPTDIR source=../../support/bench_common.sh
source "$root/bench/support/bench_common.sh"

bench_require_tools pandoc cmake ninja

bench_build_target bench_converter -DSAYVANE_BENCH=ON

bench_make_workdir

bench_run bench_converter --write_documents="$work" --benchmark_min_time=1 \
  --benchmark_out="$work/bench.csv" --benchmark_out_format=csv

# Milliseconds of one export, by benchmark name, from the CSV (time unit ms).
ours() {
  awk -F, -v name="\"export/$1\"" '$1 == name && $3 != "" { print $3 }' "$work/bench.csv"
}

best=""
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  pandoc -f latex -t html --mathml "$work/mixed.tex" -o "$work/pandoc.html" 2>"$work/pandoc.log"
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
done

# pandoc reads only part of LaTeX; what it could not read is counted, not shown.
warnings=$(grep -c . "$work/pandoc.log" || true)
((warnings == 0)) || echo "pandoc wrote $warnings lines of warnings on the LaTeX export"

goal=5
failed=0
printf '%-16s %14s %14s %10s\n' export "this (ms)" "pandoc (ms)" ratio
for export in latex xhtml; do
  mine=$(ours "$export")
  if [[ -z $mine ]]; then
    echo "compare_pandoc.sh: no benchmark result for export/$export" >&2
    cat "$work/bench.txt" >&2
    failed=1
    continue
  fi
  ratio=$(awk -v a="$best" -v b="$mine" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
  printf '%-16s %14.2f %14d %9sx\n' "$export" "$mine" "$best" "$ratio"
  awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r >= g) }' || failed=1
done
bench_verdict "$goal" "$failed" pandoc
