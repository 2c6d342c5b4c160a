#!/usr/bin/env bash
# No SteamExe value: the values are written, no client can be started, "运行失败" is shown and,
# from the command line, start-up goes on to the main window.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
reg_delete SteamExe
reg_set AutoLoginUser REG_SZ before
MAIN_TITLE="Sorvella V1.4"

sorvella_start -user=alice
box=$(wait_window "运行失败" 30) || fail "no box titled 运行失败"
window_visible "$MAIN_TITLE" && fail "the main window is shown before the box is closed"
[ "$(reg_get AutoLoginUser)" = alice ] || fail "AutoLoginUser is '$(reg_get AutoLoginUser)'"
[ "$(reg_get RememberPassword)" = 0x1 ] || fail "RememberPassword is '$(reg_get RememberPassword)'"
[ "$(count_processes steam.exe)" = 0 ] || fail "a client runs"
close_window "$box"
win=$(wait_window "$MAIN_TITLE" 30) || fail "no main window after the box"
[ "$(reg_get AutoLoginUser)" = alice ] || fail "AutoLoginUser was rolled back"
close_window "$win"
# The -user= switch wrote the values but started nothing: done in part, kept until the end.
[ "$(wait_exit 20)" = 2 ] || fail "exit code"
note "ok"
