#!/usr/bin/env bash
# Builds both targets and runs every test (unit tests and end-to-end tests under Wine, the
# product checks, a bounded fuzz run). Ends with CTest's summary line.
# Usage: tools/test.sh [ctest arguments, e.g. -R e2e_]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh" || exit 1
"$root/tools/build.sh" win32 win64 || exit 1

export WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 TZ=Asia/Shanghai
export WINEPREFIX="$root/build/wine-unit"
if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ready"
fi

# One display and one long-lived wineserver for the in-process tests; the end-to-end tests make
# their own.
display_file=$(mktemp)
Xvfb -displayfd 9 -screen 0 1024x768x24 -wr -nolisten tcp 9>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"
wineserver -p

cleanup() {
    WINEPREFIX="$root/build/wine-unit" wineserver -k >/dev/null 2>&1
    kill "$xvfb_pid" >/dev/null 2>&1
}
trap cleanup EXIT

cd "$root/build/win64" || exit 1
ctest --output-on-failure -j2 "$@"
