#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz targets and the demo need.
# Does nothing when every package is already present, so a second run is quick.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    qt6-base-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev
    xvfb xauth
    # make package (CPack DEB: dependencies read from the binaries)
    dpkg-dev file
    # the checks of the installed tree: man pages, desktop entry, AppStream metainfo
    man-db groff-base desktop-file-utils appstream
    # the fuzz targets: clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer for
    # readable reports
    clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
