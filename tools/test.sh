#!/usr/bin/env bash
# Builds the product (clang, and GCC to keep it building) and the test build, and runs every test (unit tests and end-to-end tests under Wine, the
# product checks, a bounded fuzz run). Ends with CTest's summary line.
# Usage: tools/test.sh [ctest arguments, e.g. -R e2e_]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh" || exit 1
"$root/tools/build.sh" win32 win64 win32-gcc || exit 1

export WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 TZ=Asia/Shanghai
source "$root/tools/wine-env.sh"
export WINEPREFIX="$root/build/wine-unit"
sorvella_boot_prefix "$WINEPREFIX"

# One display and one long-lived wineserver for the in-process tests; the end-to-end tests make
# their own.
sorvella_start_display || { echo "test: Xvfb did not start" >&2; exit 1; }
wineserver -p
# The prefix's first process starts Wine's services, which outlive it and keep its output open:
# started under a test, they would make CTest wait for that test until its timeout.
wine cmd /c exit >/dev/null 2>&1

cleanup() {
    WINEPREFIX="$root/build/wine-unit" wineserver -k >/dev/null 2>&1
    kill "$SORVELLA_XVFB_PID" >/dev/null 2>&1
}
trap cleanup EXIT

cd "$root/build/win64" || exit 1
ctest --output-on-failure -j2 "$@"
