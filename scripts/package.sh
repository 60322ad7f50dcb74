#!/usr/bin/env bash
# Builds the Debian package from a build folder (default: build) and puts it in the top
# folder of the repository. Usage: scripts/package.sh [build folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
case "$build" in
    /*) ;;
    *) build="$root/$build" ;;
esac
if [ ! -f "$build/CPackConfig.cmake" ]; then
    echo "package: $build is not configured; build first (make build)" >&2
    exit 1
fi

out="$build/packages"
rm -rf "$out"
(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$out" >/dev/null)
shopt -s nullglob
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "package: cpack made ${#debs[@]} packages in $out, not one" >&2
    exit 1
fi
rm -f "$root"/morvane_*.deb
mv "${debs[0]}" "$root/"
deb="$root/$(basename "${debs[0]}")"
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
