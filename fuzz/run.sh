#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time on a
# copy of its seed corpus. Any crash, hang, sanitizer report or memory
# blow-up fails the script; the input that caused it is kept in
# $OUT/<target>/ (and printed), to be added to fuzz/corpus/<target>/ once
# the fault is mended.
#
#   fuzz/run.sh [seconds-per-target]     (default 12)
#   BUILD=dir OUT=dir fuzz/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-12}"
build="${BUILD:-build-fuzz}"
out="${OUT:-$build/fuzz-out}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DKALOSCOPE_FUZZ=ON -DKALOSCOPE_SANITIZE=ON -DKALOSCOPE_TESTS=OFF -DKALOSCOPE_WERROR=ON >/dev/null
cmake --build "$build" -j2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
passed=0
for src in fuzz/*.cpp; do
  target="$(basename "$src" .cpp)"
  corpus="$out/$target/corpus"
  artifacts="$out/$target/findings/"
  rm -rf "$out/$target"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$corpus/"; fi
  echo "== $target (${seconds} s)"
  if "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" \
      -rss_limit_mb=512 -timeout=5 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$artifacts" >"$out/$target/log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)" "$out/$target/log" || true
    passed=$((passed + 1))
  else
    echo "FINDING in $target:"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$out/$target/log" | head -20 || true
    ls "$artifacts"
    failed=$((failed + 1))
  fi
done
echo "fuzz targets: $passed clean, $failed with findings"
[ "$failed" -eq 0 ]
