#!/usr/bin/env bash
# CTest's emulator for the x86_64 test programs: runs one under wine in the test prefix.
# The test command (tools/test.sh) sets WINEPREFIX, DISPLAY and LANG before CTest starts.
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
