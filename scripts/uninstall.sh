#!/usr/bin/env bash
# Removes every file the last `make install` put in place (the list it keeps in the build
# folder, paths without DESTDIR), below DESTDIR when that is given as for the install, and then
# the folders of ours that this leaves empty. Usage: scripts/uninstall.sh [build folder]
set -euo pipefail

build="${1:-build}"
destdir="${DESTDIR:-}"
manifest="$build/installed-files.txt"
if [ ! -f "$manifest" ]; then
    echo "uninstall: no $manifest: nothing was installed from this build folder" >&2
    exit 1
fi
folders=()
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    target="$destdir$file"
    if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f -- "$target"
        echo "removed $target"
    fi
    # Only folders that are ours alone: shared ones (bin, share/man/man1 ...) stay.
    case "$target" in
        */doc/morvane/*) folders+=("${target%%/doc/morvane/*}/doc/morvane") ;;
    esac
done <"$manifest"
for folder in "${folders[@]}"; do
    [ -d "$folder" ] && find "$folder" -depth -type d -empty -delete
done
rm -f -- "$manifest"
