#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, then runs each for N seconds (default 30) on a
# working copy of its seed corpus. Exits non-zero when a target finds a crash, a hang, a leak,
# a sanitizer report or a broken check; the input that did it is kept in build/fuzz/findings/.
#   scripts/fuzz.sh [seconds] [target ...]
# New inputs that libFuzzer finds go to build/fuzz/corpus/<name>/ (not to the committed seeds).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${1:-30}"
[[ "$seconds" =~ ^[0-9]+$ ]] || die "seconds must be a whole number, got '$seconds'"
shift $(($# > 0 ? 1 : 0))

ensure_packages
ensure_fuzz_packages
clang_cxx="$(command -v clang++ || command -v clang++-14 || true)"
clang_cc="$(command -v clang || command -v clang-14 || true)"
[[ -n "$clang_cxx" && -n "$clang_cc" ]] || die "clang++ not found (Debian: clang)"

dir="$ONESTROKE_ROOT/build/fuzz"
log_step "configuring build/fuzz (clang, libFuzzer, address + undefined)"
CC="$clang_cc" CXX="$clang_cxx" cmake -S "$ONESTROKE_ROOT" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONESTROKE_FUZZ=ON -DONESTROKE_TESTS=OFF >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in "$ONESTROKE_ROOT"/fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("${name%_fuzz}")
  done
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "${t}_fuzz"); done
log_step "building ${targets[*]}"
cmake --build "$dir" "${build_targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
mkdir -p "$dir/findings"
# Per target: how long one input may take (libFuzzer's -timeout) and how long it may be. A
# picture may take 2 s: the game abandons a decode after 3 s, so a picture that passes the
# checks and still takes longer to decode here is a finding (the checks should refuse it).
# Pictures are as long as the icons' byte cap.
declare -A timeout_of=([picture]=2)
declare -A max_len_of=([picture]=262144)
failed=()
summary=()
for t in "${targets[@]}"; do
  seeds="$ONESTROKE_ROOT/fuzz/corpus/$t"
  work="$dir/corpus/$t"
  [[ -d "$seeds" ]] || die "no seed corpus fuzz/corpus/$t"
  mkdir -p "$work"
  log_step "fuzzing $t for ${seconds}s"
  # -timeout: one input may take at most 10 s unless said above; -rss_limit_mb: a decoder may
  # not balloon.
  rc=0
  "$dir/${t}_fuzz" "$work" "$seeds" -max_total_time="$seconds" -max_len="${max_len_of[$t]:-65536}" \
    -timeout="${timeout_of[$t]:-10}" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/${t}-" >"$dir/$t.log" 2>&1 || rc=$?
  inputs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$t.log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/$t.log" | tail -1)"
  summary+=("$(printf '  %-22s %12s inputs %10s inputs/s  (-timeout=%ss)' "$t" "${inputs:-?}" \
    "${rate:-?}" "${timeout_of[$t]:-10}")")
  grep -E '^(#[0-9]+.*DONE|stat::(number_of_executed_units|average_exec_per_sec)|==[0-9]+==|SUMMARY|fuzz check)' \
    "$dir/$t.log" || true
  if ((rc != 0)) || grep -qE 'ERROR: libFuzzer|^SUMMARY|fuzz check failed|Test unit written' "$dir/$t.log"; then
    failed+=("$t")
  fi
done

printf '\n%s\n' "inputs run per target:"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  printf '\nfindings in: %s (inputs in build/fuzz/findings/, logs in build/fuzz/<name>.log)\n' "${failed[*]}" >&2
  exit 1
fi
printf '\nall %d targets ran %ss without findings\n' "${#targets[@]}" "$seconds"
