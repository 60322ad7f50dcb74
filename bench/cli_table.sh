#!/usr/bin/env bash
# The batch tool on a generated node, beside `LC_ALL=C wc -w` over the same files, best of 7
# runs each: `list --format tsv`, `--dry-run link add 2:9999/1` on every area and
# `--dry-run link status '2:5020/*' --read-only on`, and the peak resident size of the listing
# against the bytes of the files.
# Usage: bench/cli_table.sh [BUILD_DIR] [AREAS...]   (default: build, 20000 200000)
set -euo pipefail

build_dir="$(cd "${1:-build}" && pwd)"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 200000)
cli="$build_dir/src/cli/morvane-cli"
gen="$build_dir/bench/scale_bench"
work="$(mktemp -d "${TMPDIR:-/tmp}/morvane-cli-table-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The best wall time of 7 runs of a command, in seconds.
best() {
    local best="" start end t
    for _ in 1 2 3 4 5 6 7; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        t=$((end - start))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v t="$best" 'BEGIN { printf "%.4f", t / 1e9 }'
}

printf '%-8s %8s %8s %8s %8s %10s %9s %9s %9s %9s\n' areas "wc s" "list s" "add s" "status s" \
    "peak KiB" "list/wc" "add/list" "st/list" "peak/B"
for n in "${sizes[@]}"; do
    dir="$work/$n"
    mkdir -p "$dir"
    "$gen" --generate "$dir" "$n" >/dev/null
    files=("$dir"/squish.cfg "$dir"/echo*.cfg "$dir"/sqafix.cfg "$dir"/sqaecho.cfg)
    bytes=$(cat "${files[@]}" | wc -c)
    wc_s=$(LC_ALL=C best env LC_ALL=C wc -w "${files[@]}")
    list_s=$(best "$cli" -s "$dir/mvsetup.ini" list --format tsv)
    add_s=$(best "$cli" -s "$dir/mvsetup.ini" --dry-run link add 2:9999/1)
    status_s=$(best "$cli" -s "$dir/mvsetup.ini" --dry-run link status '2:5020/*' --read-only on)
    peak=$( { /usr/bin/time -f %M "$cli" -s "$dir/mvsetup.ini" list --format tsv >/dev/null; } 2>&1 | tail -1)
    awk -v n="$n" -v w="$wc_s" -v l="$list_s" -v a="$add_s" -v s="$status_s" -v m="$peak" \
        -v b="$bytes" 'BEGIN { printf "%-8s %8.3f %8.3f %8.3f %8.3f %10d %9.2f %9.2f %9.2f %9.2f\n",
        n, w, l, a, s, m, l / w, a / l, s / l, m * 1024 / b }'
    rm -rf "$dir"
done
