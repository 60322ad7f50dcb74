#!/usr/bin/env bash
# Builds the fuzz targets with clang into their own folder and runs each for a while.
#
#   FUZZ_SECONDS     how long each target runs (default 180)
#   FUZZ_TARGETS     which targets run, by name (default: every tests/fuzz/*_fuzz.cpp)
#   FUZZ_DIR         the build folder (default build-fuzz)
#
# A crash, a leak, a hang, running out of memory or a broken property leaves its input in
# FUZZ_DIR/findings/ (named after the target) and makes the script fail. The corpus each target
# grows is kept in FUZZ_DIR/corpus/ for the next run; the seeds are written anew every time.
set -uo pipefail
cd "$(dirname "$0")/.."

dir="${FUZZ_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-180}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=()
    for src in tests/fuzz/*_fuzz.cpp; do
        name="$(basename "$src" .cpp)"
        targets+=("${name%_fuzz}")
    done
fi

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON \
    -DMORVANE_WERROR="${WERROR:-0}" >/dev/null || exit 1
cmake --build "$dir" -j "$jobs" --target fuzz_all || exit 1
rm -rf "$dir/seeds"
"$dir/tests/fuzz/fuzz_seeds" "$dir/seeds" || exit 1
mkdir -p "$dir/findings"

# Each run writes its files into a folder of its own, in memory where the machine has one.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base="${TMPDIR:-/tmp}"
work="$(mktemp -d "$base/morvane-fuzz.XXXXXX")" || exit 1
trap 'rm -rf "$work"' EXIT

status=0
for target in "${targets[@]}"; do
    program="$dir/tests/fuzz/fuzz_$target"
    if [ ! -x "$program" ]; then
        echo "fuzz: no target $target" >&2
        status=1
        continue
    fi
    corpus="$dir/corpus/$target"
    log="$dir/fuzz-$target.log"
    mkdir -p "$corpus"
    before="$(find "$dir/findings" -maxdepth 1 -name "$target-*" | wc -l)"
    echo "fuzz: $target for $seconds s"
    MORVANE_FUZZ_TMP="$work" "$program" "$corpus" "$dir/seeds/$target" \
        -dict=tests/fuzz/morvane.dict -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target-" >"$log" 2>&1
    rc=$?
    after="$(find "$dir/findings" -maxdepth 1 -name "$target-*" | wc -l)"
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
    echo "fuzz: $target: ${runs:-?} executions, $(find "$corpus" -type f | wc -l) inputs in the corpus, exit code $rc"
    if [ "$rc" -ne 0 ] || [ "$after" -ne "$before" ]; then
        echo "fuzz: $target FAILED; its input is in $dir/findings/, the log in $log:" >&2
        # The broken property with its reproducer, else the sanitizer's or libFuzzer's report.
        if grep -q '^==== property broken' "$log"; then
            sed -n '/^==== property broken/,/^====$/p' "$log" >&2
        else
            sed -n '/runtime error\|ERROR: \(AddressSanitizer\|LeakSanitizer\|libFuzzer\)/,/^SUMMARY/p' \
                "$log" | head -60 >&2
        fi
        ls "$dir/findings/$target"-* >&2 2>/dev/null
        status=1
    fi
done
exit "$status"
