#!/usr/bin/env bash
# Digest throughput of `vantor-tool digest` against md5sum on the same 1 GiB
# file, side by side in one run (best of several rounds each, file in cache).
# Usage: bench/md5_vs_md5sum.sh [BUILD_DIR] [SIZE_MIB]
set -euo pipefail
build=${1:-build}
size_mib=${2:-1024}
rounds=${ROUNDS:-3}
tool="$build/bin/vantor-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/data.bin"
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$file"
cat "$file" >/dev/null

best() { # prints the best wall time in seconds of "$@" over $rounds runs
  local best_ns=""
  for _ in $(seq "$rounds"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    local ns=$((t1 - t0))
    if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
  done
  echo "$best_ns"
}

[ "$("$tool" digest "$file" | cut -d' ' -f1)" = "$(md5sum "$file" | cut -d' ' -f1)" ] || { echo "digests differ"; exit 1; }
ref=$(best md5sum "$file")
ours=$(best "$tool" digest "$file")
awk -v r="$ref" -v o="$ours" -v mib="$size_mib" 'BEGIN {
  printf "md5sum:             %8.1f MiB/s\n", mib / (r / 1e9);
  printf "vantor-tool digest: %8.1f MiB/s\n", mib / (o / 1e9);
  printf "throughput ratio (vantor-tool / md5sum): %.3f (goal >= 1.00)\n", r / o }'
