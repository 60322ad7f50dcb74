#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the tree: every file where it belongs
# and nothing else, programs executable and the rest not, the sample node as in the sources,
# icons of the size their folder names, the desktop entry and the AppStream metainfo valid
# (when the validators are installed), the man pages rendered without a warning.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION window|no-window
set -uo pipefail

build=$1 source=$2 version=$3 window=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Installs into DESTDIR scratch/NAME under prefix PREFIX; the files as paths below the prefix.
install_into() {
    local name=$1 prefix=$2
    if ! DESTDIR="$scratch/$name" cmake --install "$build" --prefix "$prefix" \
        >"$scratch/$name.log" 2>&1; then
        cat "$scratch/$name.log"
        fail "cmake --install with prefix $prefix failed"
        return 1
    fi
}

# ---- the tree under /usr -------------------------------------------------------------------
install_into usr /usr || exit 1
root="$scratch/usr/usr"

expected=(
    bin/morvane-cli
    share/man/man1/morvane-cli.1.gz
    share/bash-completion/completions/morvane-cli
    share/doc/morvane/README.md
)
while IFS= read -r example; do
    expected+=("share/doc/morvane/examples/$example")
done < <(cd "$source/examples" && find . -type f -printf '%P\n')
sizes=(16 22 24 32 48 64 128 256)
if [ "$window" = window ]; then
    expected+=(
        bin/morvane
        share/man/man1/morvane.1.gz
        share/applications/org.morvane.Morvane.desktop
        share/metainfo/org.morvane.Morvane.metainfo.xml
        share/icons/hicolor/scalable/apps/morvane.svg
    )
    for size in "${sizes[@]}"; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/morvane.png")
    done
fi

# Everything installed lies under the prefix, and is exactly the list above.
outside=$(cd "$scratch/usr" && find . -mindepth 1 -maxdepth 1 ! -name usr -printf '%P\n')
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
diff <(printf '%s\n' "${expected[@]}" | sort) \
    <(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | sort) \
    >"$scratch/tree.diff" || {
    fail "the installed files differ from the expected ones (< expected, > installed):"
    cat "$scratch/tree.diff"
}

for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || continue
    case $file in
    bin/*) [ -x "$root/$file" ] || fail "$file is not executable" ;;
    *) [ -x "$root/$file" ] && fail "$file is executable" ;;
    esac
done

out=$("$root/bin/morvane-cli" --version 2>&1)
[ "$out" = "morvane-cli $version" ] || fail "morvane-cli --version printed '$out'"
if [ "$window" = window ]; then
    # Answered with no display to open a window on.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/morvane" --version 2>&1)
    [ "$out" = "morvane $version" ] || fail "morvane --version printed '$out'"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/morvane" --help 2>&1)
    grep -q -- '--settings FILE' <<<"$out" || fail "morvane --help printed '$out'"
fi

diff -r "$source/examples" "$root/share/doc/morvane/examples" >/dev/null ||
    fail "the installed sample node differs from examples/"
cmp -s "$source/data/completion/morvane-cli" "$root/share/bash-completion/completions/morvane-cli" ||
    fail "the installed bash completion differs from its source"
bash -c "source '$root/share/bash-completion/completions/morvane-cli' && complete -p morvane-cli" \
    >/dev/null 2>&1 || fail "the bash completion does not register itself for morvane-cli"

# ---- man pages -----------------------------------------------------------------------------
pages=(morvane-cli)
[ "$window" = window ] && pages+=(morvane)
for page in "${pages[@]}"; do
    gz="$root/share/man/man1/$page.1.gz"
    [ -f "$gz" ] || continue
    gzip -dc "$gz" >"$scratch/$page.1" || fail "$page.1.gz is no gzip file"
    if command -v groff >/dev/null; then
        warnings=$(groff -ww -man -z "$scratch/$page.1" 2>&1)
        [ -z "$warnings" ] || fail "groff warns on $page(1): $warnings"
    else
        echo "SKIP groff checks: groff is not installed"
    fi
    if command -v man >/dev/null; then
        text=$(MANWIDTH=80 man --warnings -l "$gz" 2>"$scratch/$page.err")
        [ -s "$scratch/$page.err" ] && fail "man -l warns on $page(1): $(cat "$scratch/$page.err")"
        grep -q "^NAME" <<<"$text" || fail "$page(1) renders without a NAME section"
        grep -q "Morvane $version" <<<"$text" || fail "$page(1) does not show version $version"
        grep -q "^SYNOPSIS" <<<"$text" || fail "$page(1) renders without a SYNOPSIS section"
    else
        echo "SKIP man -l checks: man is not installed"
    fi
done

# ---- the window's files ----------------------------------------------------------------------
if [ "$window" = window ]; then
    desktop="$root/share/applications/org.morvane.Morvane.desktop"
    metainfo="$root/share/metainfo/org.morvane.Morvane.metainfo.xml"
    if command -v desktop-file-validate >/dev/null; then
        # It exits 0 on hints too: any report at all fails the check.
        report=$(desktop-file-validate "$desktop" 2>&1)
        [ -z "$report" ] || fail "desktop-file-validate reports: $report"
    else
        echo "SKIP desktop-file-validate: not installed"
    fi
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root/bin/$exec_program" ] || fail "the desktop entry starts '$exec_program', not installed"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "the desktop entry's icon '$icon' is not installed"

    if command -v appstreamcli >/dev/null; then
        report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
            fail "appstreamcli validate: $report"
    else
        echo "SKIP appstreamcli validate: not installed"
    fi
    grep -q '<launchable type="desktop-id">org.morvane.Morvane.desktop</launchable>' "$metainfo" ||
        fail "the metainfo does not launch the installed desktop entry"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "the metainfo has no release $version"
    while IFS= read -r binary; do
        [ -x "$root/bin/$binary" ] || fail "the metainfo names the program '$binary', not installed"
    done < <(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")

    # A PNG's header holds its width and height as two 4-byte numbers from byte 16 on.
    for size in "${sizes[@]}"; do
        png="$root/share/icons/hicolor/${size}x${size}/apps/morvane.png"
        [ -f "$png" ] || continue
        read -r magic < <(head -c 8 "$png" | od -An -tx1 | tr -d ' \n'; echo)
        [ "$magic" = 89504e470d0a1a0a ] || fail "${size}x${size}/apps/morvane.png is no PNG"
        read -r width height < <(od -An -j16 -N8 -tu1 "$png" |
            awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
        [ "$width $height" = "$size $size" ] ||
            fail "${size}x${size}/apps/morvane.png is $width x $height"
    done
    grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/morvane.svg" ||
        fail "the scalable icon is no SVG"
fi

# ---- another prefix ------------------------------------------------------------------------
install_into opt /opt/morvane && {
    outside=$(cd "$scratch/opt" && find . -mindepth 1 -maxdepth 1 ! -name opt -printf '%P\n')
    [ -z "$outside" ] || fail "with prefix /opt/morvane, installed outside it: $outside"
    [ -x "$scratch/opt/opt/morvane/bin/morvane-cli" ] ||
        fail "with prefix /opt/morvane, bin/morvane-cli is missing"
    [ -f "$scratch/opt/opt/morvane/share/man/man1/morvane-cli.1.gz" ] ||
        fail "with prefix /opt/morvane, the man page is missing"
}

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the installed tree failed"
    exit 1
fi
echo "the installed tree is complete and valid"
