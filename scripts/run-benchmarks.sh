#!/usr/bin/env bash
# Runs every benchmark program of a build folder (default: build), one after the other.
# Extra arguments are passed to each program (for example --benchmark_filter=...).
set -euo pipefail

build_dir="${1:-build}"
shift || true

bench_dir="$build_dir/bench"
if [ ! -d "$bench_dir" ]; then
    echo "No benchmark folder $bench_dir: build first (make bench)." >&2
    exit 1
fi

shopt -s nullglob
programs=("$bench_dir"/*_bench)
if [ ${#programs[@]} -eq 0 ]; then
    echo "No benchmark programs in $bench_dir (is libbenchmark-dev installed?)." >&2
    exit 1
fi

status=0
for program in "${programs[@]}"; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    if ! "$program" "$@"; then
        echo "!! $(basename "$program") failed" >&2
        status=1
    fi
    echo
done
exit $status
