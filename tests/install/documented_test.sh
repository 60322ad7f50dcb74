#!/usr/bin/env bash
# Every option and command word that morvane-cli's help names is in its man page and in its
# bash completion, and every option of the window's help in the window's man page, so neither
# falls behind the program.
# Usage: documented_test.sh MORVANE_CLI MAN_PAGE COMPLETION_FILE [MORVANE WINDOW_MAN_PAGE]
set -uo pipefail

cli=$1 page=$2 completion=$3 window=${4:-} window_page=${5:-}
failures=0
if [ -n "$window" ]; then
    window_help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$window" --help) || {
        echo "FAIL: morvane --help failed"
        exit 1
    }
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$window_help" | sort -u) -h; do
        grep -qF -- "${option//-/\\-}" "$window_page" || {
            echo "FAIL: $option of the window is not in its man page"
            failures=$((failures + 1))
        }
    done
    grep -qF -- '\-\-settings' "$window_page" || {
        echo "FAIL: the window's man page lacks --settings"
        failures=$((failures + 1))
    }
fi
help=$(for command in '' list set link 'link add' 'link delete' 'link status' check; do
    # shellcheck disable=SC2086
    "$cli" $command --help || echo "HELP FAILED: $command"
done 2>&1)
if grep -q 'HELP FAILED' <<<"$help"; then
    echo "FAIL: $(grep 'HELP FAILED' <<<"$help")"
    exit 1
fi

# The long options named anywhere in the help ("the --find- options" names no option).
options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | grep -v -- '-$' | sort -u)
# The reading above must find options from each part of the help.
for known in --settings --format --find-passive --keep-msgs --seen-by; do
    grep -qx -- "$known" <<<"$options" || {
        echo "FAIL: $known was not read from the help: the reading is wrong"
        exit 1
    }
done
for option in $options; do
    roff=${option//-/\\-}
    grep -qF -- "$roff" "$page" || {
        echo "FAIL: $option is not in the man page"
        failures=$((failures + 1))
    }
    grep -qE -- "(^|[ '\"|])$option([ '\"|)]|$)" "$completion" || {
        echo "FAIL: $option is not in the bash completion"
        failures=$((failures + 1))
    }
done
for short in -s -y -n -h; do
    grep -qE -- "(^|[ ,])$short," <<<"$help" || continue
    grep -qF -- "\\${short}" "$page" || {
        echo "FAIL: $short is not in the man page"
        failures=$((failures + 1))
    }
    grep -qE -- "(^|[ '])$short( |$)" "$completion" || {
        echo "FAIL: $short is not in the bash completion"
        failures=$((failures + 1))
    }
done
for word in list set link check add delete status; do
    grep -qE "^\.(B|TP|BI) $word( |$)|^\.B $word$|^\.BI $word " "$page" || {
        echo "FAIL: the command word $word is not set out in the man page"
        failures=$((failures + 1))
    }
    grep -qE "[ '\"]$word[ '\"]" "$completion" || {
        echo "FAIL: the command word $word is not in the bash completion"
        failures=$((failures + 1))
    }
done

if [ "$failures" -ne 0 ]; then
    echo "$failures option(s) or word(s) undocumented"
    exit 1
fi
echo "the man page and the completion name every option of the help"
