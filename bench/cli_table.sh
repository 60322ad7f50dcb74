#!/usr/bin/env bash
# The batch tool on a generated node, beside `LC_ALL=C wc -w` over the same files: `list
# --format tsv`, `--dry-run link add 2:9999/1` on every area and `--dry-run link status
# '2:5020/*' --read-only on`, each the best of ROUNDS rounds (default 7) in which the four
# commands run in turn, so that a slow spell of the machine hits them alike; and the peak
# resident size of the listing against the bytes of the files.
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

rounds="${ROUNDS:-7}"

# The wall time of one run of a command, in nanoseconds.
once() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $((end - start))
}

printf '%-8s %8s %8s %8s %8s %10s %9s %9s %9s %9s\n' areas "wc s" "list s" "add s" "status s" \
    "peak KiB" "list/wc" "add/list" "st/list" "peak/B"
for n in "${sizes[@]}"; do
    dir="$work/$n"
    mkdir -p "$dir"
    "$gen" --generate "$dir" "$n" >/dev/null
    files=("$dir"/squish.cfg "$dir"/echo*.cfg "$dir"/sqafix.cfg "$dir"/sqaecho.cfg)
    bytes=$(cat "${files[@]}" | wc -c)
    cfg="$dir/mvsetup.ini"
    wc_ns="" list_ns="" add_ns="" status_ns=""
    for _ in $(seq "$rounds"); do
        t=$(once env LC_ALL=C wc -w "${files[@]}")
        if [ -z "$wc_ns" ] || [ "$t" -lt "$wc_ns" ]; then wc_ns=$t; fi
        t=$(once "$cli" -s "$cfg" list --format tsv)
        if [ -z "$list_ns" ] || [ "$t" -lt "$list_ns" ]; then list_ns=$t; fi
        t=$(once "$cli" -s "$cfg" --dry-run link add 2:9999/1)
        if [ -z "$add_ns" ] || [ "$t" -lt "$add_ns" ]; then add_ns=$t; fi
        t=$(once "$cli" -s "$cfg" --dry-run link status '2:5020/*' --read-only on)
        if [ -z "$status_ns" ] || [ "$t" -lt "$status_ns" ]; then status_ns=$t; fi
    done
    wc_s=$(awk -v t="$wc_ns" 'BEGIN { printf "%.4f", t / 1e9 }')
    list_s=$(awk -v t="$list_ns" 'BEGIN { printf "%.4f", t / 1e9 }')
    add_s=$(awk -v t="$add_ns" 'BEGIN { printf "%.4f", t / 1e9 }')
    status_s=$(awk -v t="$status_ns" 'BEGIN { printf "%.4f", t / 1e9 }')
    peak=$( { /usr/bin/time -f %M "$cli" -s "$dir/mvsetup.ini" list --format tsv >/dev/null; } 2>&1 | tail -1)
    awk -v n="$n" -v w="$wc_s" -v l="$list_s" -v a="$add_s" -v s="$status_s" -v m="$peak" \
        -v b="$bytes" 'BEGIN { printf "%-8s %8.3f %8.3f %8.3f %8.3f %10d %9.2f %9.2f %9.2f %9.2f\n",
        n, w, l, a, s, m, l / w, a / l, s / l, m * 1024 / b }'
    rm -rf "$dir"
done
