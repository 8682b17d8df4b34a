#!/usr/bin/env bash
# The TeX interpreter against pandoc on the same two LaTeX files: amsmath's testmath.tex
# and the benchmark's generated 1 MB document. The benchmark times the import into an
# OML document; pandoc reads each file into its native form (-f latex -t native). Both
# times per file and their ratio are printed; the goal is at least five times faster.
#
#   bench/texinterp/compare_pandoc.sh [BUILD_DIR]     (default: build, a Release build)
#
# Needs pandoc and texlive-latex-base-doc (scripts/install-deps.sh). PANDOC_RUNS sets how
# often pandoc reads each file (default 3; the fastest run counts).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
runs=${PANDOC_RUNS:-3}
script=compare_pandoc.sh
# shellcheck source-path=SCRIPTDIR source=../support/bench_common.sh
source "$root/bench/support/bench_common.sh"

bench_require_tools pandoc cmake ninja

bench_build_target bench_tex_import

bench_make_workdir

bench_run bench_tex_import --write_documents="$work" --benchmark_min_time=1 \
  --benchmark_out="$work/bench.csv" --benchmark_out_format=csv

# Milliseconds of one import, by file name, from the benchmark's CSV (time unit ms).
ours() {
  awk -F, -v name="\"import/$1\"" '$1 == name { print $3 }' "$work/bench.csv"
}

# Milliseconds of pandoc's fastest run on a file.
theirs() {
  local best="" start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    pandoc -f latex -t native "$work/$1" -o /dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

goal=5
failed=0
printf '%-22s %14s %14s %10s\n' file "this (ms)" "pandoc (ms)" ratio
for file in testmath.tex generated.tex; do
  name=$file
  [[ $file == generated.tex ]] && name=generated-1MB.tex
  mine=$(ours "$name")
  if [[ -z $mine ]]; then
    echo "compare_pandoc.sh: no benchmark result for $name" >&2
    cat "$work/bench.txt" >&2
    exit 1
  fi
  pan=$(theirs "$file")
  ratio=$(awk -v a="$pan" -v b="$mine" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
  printf '%-22s %14.2f %14d %9sx\n' "$file" "$mine" "$pan" "$ratio"
  awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r >= g) }' || failed=1
done
bench_verdict "$goal" "$failed" pandoc
