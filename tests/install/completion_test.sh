#!/usr/bin/env bash
# The bash completion of morvane-cli: for each command line typed so far, the words offered.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail

# shellcheck source=/dev/null
source "$1" || exit 1
failures=0
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/nodes" && touch "$folder/nodes/mvsetup.ini" "$folder/nodes/squish.cfg"

global='--diff --dry-run --help --no-sqafix --settings --sqafix --squish --version --yes'
selection='--access --aka --desc --find-link --find-passive --find-read-only --find-seen-by
    --find-update --group --hide --keep-days --keep-msgs --links --name --orphan --pass-thru
    --passive --read-only --rescan --seen-by --skip-msgs --strip --type --update --visible'

# The words offered for a command line whose last word is being typed ('' for a fresh one).
offered() {
    COMP_WORDS=(morvane-cli "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _morvane_cli
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

# check "WORDS TYPED" "WORDS EXPECTED": words separated by blanks, '' for an empty word.
check() {
    local typed=$1 expected
    expected=$(tr -s ' \n' '\n' <<<"$2" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    local words=()
    read -r -a words <<<"$typed"
    [[ $typed == *' ' || -z $typed ]] && words+=('')
    local got
    got=$(offered "${words[@]}")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: morvane-cli $typed<TAB>"
        echo "  expected: $expected"
        echo "  offered:  $got"
        failures=$((failures + 1))
    fi
}

# The commands, then every option of each.
check '' 'list set link check'
check 'l' 'list link'
check '--' "$global"
check '-y --dry-run ' 'list set link check'
check 'list --' "$global $selection --columns --format --sort"
check 'set --' "$global $selection"
check 'check --' "$global"
check 'link ' 'add delete status'
check 'link --name RU.* d' 'delete'
check 'link --' "$global $selection"
check 'link add 2:5020/1 --' "$global $selection"
# Option values: on/off, the operators, area types, formats.
check 'list --format ' 'text tsv json'
check 'list --format t' 'text tsv'
check 'list --type ' 'echo mail bad dupe'
check 'list --orphan ' 'on off'
check 'list --pass-thru o' 'on off'
check 'list --visible ' 'on off'
check 'set --visible ' 'on off none'
check 'set --rescan n' 'none'
check 'list --links ' 'eq lt gt ne'
check 'list --keep-msgs ' 'eq lt gt ne'
check 'set --links ' 'eq lt gt ne'
check 'link --passive ' 'eq lt gt ne'
check 'link status * --passive ' 'on off'
check 'link status * --links ' 'eq lt gt ne'
# A number, a mask, a text or an address is the sysop's to type.
check 'list --links eq ' ''
check 'set --keep-msgs ' ''
check 'set --access ' ''
check 'list --name ' ''
check 'set --desc ' ''
# Words after a full value are options again; the values skipped are not taken for commands.
check 'list --links eq 3 --t' '--type'
check '--settings list ' 'list set link check'
check 'link --links gt 1 ' 'add delete status'
check 'link add --passive 2:5020/1 --read-only --' "$global $selection"
# File names for the options that name files.
check "--settings $folder/nodes/m" "$folder/nodes/mvsetup.ini"
check "list --squish $folder/nodes/s" "$folder/nodes/squish.cfg"

if [ "$failures" -ne 0 ]; then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "every completion case offers what it should"
