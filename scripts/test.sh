#!/usr/bin/env bash
# Builds and runs every test, in three configurations (presets in CMakePresets.json):
#   debug  plain Debug build of everything, benchmarks included (compiled, not run); all tests
#   asan   AddressSanitizer + UndefinedBehaviorSanitizer; all tests
#   tsan   ThreadSanitizer; only onestroke_tests is built and only tests named *Threaded* run
#   web    the browser build (WebAssembly, Debian's emscripten); its unit tests run under node
# scripts/test.sh [debug|asan|tsan ...] runs only the named configurations.
#
# Exits non-zero when any configuration fails to build or has a failing test. The last line is
# the total over all configurations, "N passed, N skipped, N failed"; a test that skipped
# itself (GTEST_SKIP, or exit status 77 for a script) is counted as skipped, never as passed;
# a configuration that does not build counts as one failure.
#
# ThreadSanitizer of g++ 12 dies with "unexpected memory mapping" on kernels that randomise
# mmap with more bits than it expects (vm.mmap_rnd_bits = 32, seen on recent kernels). The tsan
# build and run therefore go through `setarch <arch> -R`, which turns off address randomisation
# for that process and its children only. ASan is not affected and keeps randomisation.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

all_configs=(debug asan tsan web)
default_configs=(debug asan tsan web)
configs=("$@")
((${#configs[@]})) || configs=("${default_configs[@]}")
for c in "${configs[@]}"; do
  [[ " ${all_configs[*]} " == *" $c "* ]] || die "unknown configuration '$c' (have: ${all_configs[*]})"
done

ensure_packages

jobs="$(nproc)"
# Reports end the test; user-set options are appended, so they win.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

tsan_launch=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  tsan_launch=(setarch "$(uname -m)" -R)
else
  printf 'warning: setarch -R is not permitted here; tsan runs with address randomisation on\n' >&2
fi

declare -A result passed skipped failed elapsed
total_passed=0
total_skipped=0
total_failed=0

# The browser bot's comparison test (web/tests/bot_compare.test.mjs) plays the same session
# against the desktop binary's bot mode: build/debug's onestroke, brought up to date here (a
# no-op after the debug configuration ran).
ensure_desktop_bot() {
  log_step "[web] bringing build/debug's onestroke up to date for the bot comparison"
  configure_preset debug >/dev/null && cmake --build "$ONESTROKE_ROOT/build/debug" --target onestroke ||
    printf 'warning: build/debug/onestroke did not build; the bot comparison will skip\n' >&2
}

# run_config NAME: configure, build and test one configuration; records its result.
run_config() {
  local name="$1" dir="$ONESTROKE_ROOT/build/$1" start=$SECONDS
  local launch=() targets=() select=(--no-tests=error)
  case "$name" in
    tsan)
      launch=("${tsan_launch[@]}")
      targets=(--target onestroke_tests)
      select=(-R Threaded --no-tests=ignore)
      ;;
    web)
      ensure_web_packages
      ensure_web_node_modules
      web_env
      ensure_desktop_bot
      ;;
  esac
  passed[$name]=0
  skipped[$name]=0
  failed[$name]=0

  log_step "[$name] configuring build/$name"
  if ! configure_preset "$name"; then
    result[$name]="configure failed"
    failed[$name]=1
    elapsed[$name]=$((SECONDS - start))
    return
  fi
  if [[ "$name" == debug ]]; then
    # Editors and clang tools look for compile_commands.json at the root.
    local link="$ONESTROKE_ROOT/compile_commands.json"
    [[ -e "$link" && ! -L "$link" ]] || ln -sfn build/debug/compile_commands.json "$link"
  fi

  log_step "[$name] building"
  # Test discovery runs the test binary at build time, so the build needs the launcher too.
  if ! "${launch[@]}" cmake --build "$dir" "${targets[@]}"; then
    result[$name]="build failed"
    failed[$name]=1
    elapsed[$name]=$((SECONDS - start))
    return
  fi

  log_step "[$name] testing"
  local log="$dir/ctest.log" rc=0
  "${launch[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${select[@]}" 2>&1 |
    tee "$log" || rc=$?
  elapsed[$name]=$((SECONDS - start))

  # ctest closes with "NN% tests passed, F tests failed out of T", where T counts skipped
  # tests too (and the percentage takes them as passed); they are listed after it under
  # "The following tests did not run:" as "  N - name (Skipped)".
  local line
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
  if [[ -n "$line" ]]; then
    local total fail skip
    fail="$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
    total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
    skip="$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)"
    failed[$name]=$fail
    skipped[$name]=${skip:-0}
    passed[$name]=$((total - fail - skipped[$name]))
  elif grep -q 'No tests were found' "$log"; then
    result[$name]="no tests"
  fi
  if ((rc != 0)); then
    ((failed[$name] > 0)) || failed[$name]=1
    result[$name]="${result[$name]:-tests failed} (ctest exit $rc)"
  else
    result[$name]="${result[$name]:-ok}"
  fi
}

overall_start=$SECONDS
for c in "${configs[@]}"; do
  run_config "$c"
  total_passed=$((total_passed + passed[$c]))
  total_skipped=$((total_skipped + skipped[$c]))
  total_failed=$((total_failed + failed[$c]))
done

printf '\n== Summary (%ds in all)\n' $((SECONDS - overall_start))
for c in "${configs[@]}"; do
  printf '  %-6s %-30s %5d passed, %d skipped, %d failed  (%ds)\n' \
    "$c" "${result[$c]}" "${passed[$c]}" "${skipped[$c]}" "${failed[$c]}" "${elapsed[$c]:-0}"
done
printf '%d passed, %d skipped, %d failed\n' "$total_passed" "$total_skipped" "$total_failed"
((total_failed == 0))
