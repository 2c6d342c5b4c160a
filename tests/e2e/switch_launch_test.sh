#!/usr/bin/env bash
# The Launch button: with the demo accounts it switches to the preselected one (frostbyte_cn,
# signed in last); with an empty picker it says "无任何账户" and touches no process.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
LAUNCH_X=68 LAUNCH_Y=150

# 1. An empty picker: a file without accounts.
printf '"users"\n{\n}\n' >"$STEAM_DIR_UNIX/config/loginusers.vdf"
reg_set AutoLoginUser REG_SZ before
start_standin
running=$(proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}')
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "empty: no main window"
sleep 0.5
click_at "$win" $LAUNCH_X $LAUNCH_Y
box=$(wait_window "无任何账户" 30) || fail "empty: no box titled 无任何账户"
[ "$(proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}')" = "$running" ] ||
    fail "empty: the running client was touched"
[ "$(reg_get AutoLoginUser)" = before ] || fail "empty: AutoLoginUser was written"
close_window "$box"
sleep 1
is_running || fail "empty: Sorvella ended"
close_window "$win"
# Nothing switched, and the box said why: the window's run ends with 1.
[ "$(wait_exit 20)" = 1 ] || fail "empty: exit code"
note "empty picker: box, nothing touched"

# 2. The demo accounts, in today's layout (AutoLogin marks the account signed in last) and in the
# older one (MostRecent beside AllowAutoLogin): the preselected account is switched to; the
# running client is replaced. Each time a client runs that has not signed frostbyte_cn in: on the
# account a client has signed in, Launch hands over instead (switch_signed_in_launch_test.sh).
for layout in demo/loginusers.vdf layouts/allowautologin-mostrecent.vdf; do
    kill_windows_processes steam.exe
    reg_set AutoLoginUser REG_SZ before
    cp "$SORVELLA_SOURCE/tests/fixtures/$layout" "$STEAM_DIR_UNIX/config/loginusers.vdf"
    start_standin
    [ "$(standin_log | grep -E '^(signin|chooser)=' | tail -n1)" != signin=frostbyte_cn ] ||
        fail "demo: the client signed frostbyte_cn in: $(standin_log | tail -n3)"
    running=$(proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}')
    starts=$(standin_log | grep -c '^pid=')
    sorvella_start -silent
    win=$(wait_window "$MAIN_TITLE" 30) || fail "demo: no main window"
    sleep 0.5
    click_at "$win" $LAUNCH_X $LAUNCH_Y
    code=$(wait_exit 30)
    [ "$code" = 0 ] || fail "demo: exit code $code"
    [ "$(reg_get AutoLoginUser)" = frostbyte_cn ] || fail "demo: AutoLoginUser is '$(reg_get AutoLoginUser)'"
    [ "$(reg_get RememberPassword)" = 0x1 ] || fail "demo: RememberPassword is '$(reg_get RememberPassword)'"
    now=$(proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}')
    [ -n "$now" ] && [ "$now" != "$running" ] && [ "$(echo $now | wc -w)" = 1 ] ||
        fail "demo: clients before [$running], after [$now]"
    for i in $(seq 100); do
        [ "$(standin_log | grep -c '^pid=')" -gt "$starts" ] && break
        sleep 0.05
done
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe"  -silent' ] ||
    fail "demo: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
note "demo ($layout): switched to frostbyte_cn"
done
note "ok"
