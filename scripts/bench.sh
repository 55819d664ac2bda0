#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench) and runs each bench/<name>.cpp executable in
# turn; each prints its timings and its ratio against the peer it is measured with.
# Arguments go to every native benchmark, e.g. scripts/bench.sh --benchmark_filter=Hub
# Then the page benchmarks (bench/web/bench_*.mjs: node with playwright-core in Debian's
# chromium) run on the browser build (build/web, built here when needed), beside the empty
# canvas page that build makes. ONESTROKE_BENCH_WEB=0 leaves them out; ONESTROKE_BENCH_WEB=only
# runs them alone (the stroke benchmark still needs build/bench's bench_frame_game).
# Benchmarks are run on purpose, not by the test command (which only compiles them).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

web="${ONESTROKE_BENCH_WEB:-1}"
[[ "$web" == 0 || "$web" == 1 || "$web" == only ]] ||
  die "ONESTROKE_BENCH_WEB must be 0, 1 or only, not '$web'"

ensure_packages
log_step "configuring build/bench"
configure_preset bench
log_step "building benchmarks"
cmake --build "$ONESTROKE_ROOT/build/bench"

shopt -s nullglob
failures=()
if [[ "$web" != only ]]; then
  for src in "$ONESTROKE_ROOT"/bench/*.cpp; do
    name="$(basename "$src" .cpp)"
    log_step "$name"
    "$ONESTROKE_ROOT/build/bench/$name" "$@" || failures+=("$name")
  done
fi

if [[ "$web" != 0 ]]; then
  ensure_web_packages
  ensure_web_node_modules
  web_env
  log_step "configuring build/web"
  configure_preset web
  log_step "building the page and the empty canvas page"
  cmake --build "$ONESTROKE_ROOT/build/web" --target onestroke_web_bundle onestroke_empty_page
  for script in "$ONESTROKE_ROOT"/bench/web/bench_*.mjs; do
    name="web/$(basename "$script" .mjs)"
    log_step "$name"
    node "$script" || failures+=("$name")
  done
fi
if ((${#failures[@]})); then
  die "benchmarks that failed: ${failures[*]}"
fi
