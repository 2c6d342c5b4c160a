#!/usr/bin/env bash
# Start-up and shutdown: the window appears, closing it ends the process with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"

sorvella_start
win=$(wait_window "Sorvella V1.4" 30) || fail "main window did not appear"
is_running || fail "Sorvella ended while its window was shown"
close_window "$win"
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "exit code after closing the window: $code"
note "ok"
