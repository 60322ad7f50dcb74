#!/usr/bin/env bash
# Opens the program on the sample node of examples/. The sample is copied afresh into
# demo-run/ (ignored by git) with a settings file naming the copies, so whatever is edited
# and saved there leaves the repository alone. Usage: scripts/demo.sh [build folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
case "$build" in
    /*) ;;
    *) build="$root/$build" ;;
esac
program="$build/src/ui/morvane"
if [ ! -x "$program" ]; then
    echo "demo: $program not found; build first (make build)" >&2
    exit 1
fi

run="$root/demo-run"
rm -rf "$run"
mkdir -p "$run"
cp -R "$root/examples/." "$run/"

# The include lines of the sample name their files relative to the working folder.
printf '%s\r\n' \
    '[Files]' \
    "SquishConfig=$run/squish.cfg" \
    'ParmaTosserCompatible=0' \
    'SqaFixPresent=1' \
    "SqaFixConfig=$run/sqafix.cfg" \
    'ExternalEditor=' \
    '[Misc]' \
    'ConvertDefaultAreaFlags=1' \
    'CalculateOrphanedEchoes=1' \
    'ConvertShortAddressesToFull=0' \
    'ConvertFullAddressesToShort=0' \
    'SquishConfigMaxStringLength=1024' \
    'AddBackupExtension=0' \
    'BackupExtension=.mv' >"$run/mvsetup.ini"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "demo: no display to open the window on (DISPLAY is not set)." >&2
    echo "      Run it from a desktop session, or try: xvfb-run -a make demo" >&2
    exit 1
fi

echo "demo: running in $run"
cd "$run"
exec "$program"
