# shellcheck shell=bash disable=SC2154  # script, root and build are the caller's
# Shared by the scripts under bench/ that compare a benchmark with another tool; sourced,
# never run. The caller sets `script` (its own name, for messages), `root` (the source
# tree) and `build` (the build folder) before calling these.

# Stops with a message naming the first of the tools that is not on PATH.
bench_require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$script: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
  done
}

# Builds one benchmark target: configures $build as a Release build when it has no
# build.ninja yet (further arguments go to cmake), and warns when $build is of another
# type, since its times would not be comparable.
bench_build_target() {
  local target=$1 type
  shift
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  fi
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
  [[ $type == Release ]] || echo "$script: warning: $build is a $type build, not Release" >&2
  ninja -C "$build" "$target" >/dev/null
}

# Sets `work` to a scratch folder removed when the script exits.
bench_make_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Runs a benchmark program of $build with the given arguments, its output kept in
# $work/bench.txt and shown only when it fails.
bench_run() {
  local program=$1
  shift
  "$build/bin/$program" "$@" >"$work/bench.txt" 2>&1 || { cat "$work/bench.txt" >&2; exit 1; }
}

# The closing line: whether every row reached the goal (`failed` is 0 when all did).
bench_verdict() {
  local goal=$1 failed=$2 against=$3
  if ((failed)); then
    echo "goal: at least ${goal}x faster than $against: NOT met"
  else
    echo "goal: at least ${goal}x faster than $against: met"
  fi
}
