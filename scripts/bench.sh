#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench) and runs each bench/<name>.cpp executable in
# turn; each prints its timings and its ratio against the peer it is measured with.
# Arguments go to every benchmark, e.g. scripts/bench.sh --benchmark_filter=Hub
# Benchmarks are run on purpose, not by the test command (which only compiles them).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
log_step "configuring build/bench"
configure_preset bench
log_step "building benchmarks"
cmake --build "$ONESTROKE_ROOT/build/bench"

shopt -s nullglob
sources=("$ONESTROKE_ROOT"/bench/*.cpp)
if ((${#sources[@]} == 0)); then
  echo "no benchmarks in bench/ yet"
  exit 0
fi
failures=()
for src in "${sources[@]}"; do
  name="$(basename "$src" .cpp)"
  log_step "$name"
  "$ONESTROKE_ROOT/build/bench/$name" "$@" || failures+=("$name")
done
if ((${#failures[@]})); then
  die "benchmarks that failed: ${failures[*]}"
fi
