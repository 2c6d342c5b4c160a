#!/usr/bin/env bash
# A client that does not go away: with two clients named steam.exe the switch stops only the
# first, finds the second and says "Steam仍在运行" without writing anything. From the command
# line the program then ends once the box is closed, its window never shown; from the Launch
# button it stays.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
reg_set AutoLoginUser REG_SZ before
reg_set RememberPassword REG_DWORD 0
MAIN_TITLE="Sorvella V1.4"

SECOND_DIR="$WINEPREFIX/drive_c/Other"
pids_of_clients() { proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}' | sort -n | tr '\n' ' '; }
values_untouched() {
    [ "$(reg_get AutoLoginUser)" = before ] || fail "$1: AutoLoginUser was written: $(reg_get AutoLoginUser)"
    [ "$(reg_get RememberPassword)" = 0x0 ] || fail "$1: RememberPassword was written"
}
# One client left of the two, and no new one started.
one_of_two_left() {
    local left
    left=$(pids_of_clients)
    [ "$(echo $left | wc -w)" = 1 ] || fail "$1: clients left: [$left], before: [$2]"
    case " $2 " in *" ${left% } "*) ;; *) fail "$1: the client left ($left) is a new one" ;; esac
}

# 1. Command line: the box, then the end after it is closed.
start_standin
start_standin "$SECOND_DIR"
before=$(pids_of_clients)
[ "$(echo $before | wc -w)" = 2 ] || fail "two clients expected, found [$before]"

sorvella_start -user=alice
box=$(wait_window "Steam仍在运行" 30) || fail "command line: no box titled Steam仍在运行"
window_visible "$MAIN_TITLE" && fail "command line: the main window is shown"
one_of_two_left "command line" "$before"
values_untouched "command line"
is_running || fail "command line: ended before the box was closed"
close_window "$box"
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "command line: exit code $code"
[ "$(standin_log | grep -c '^pid=')" = 1 ] && [ "$(standin_log "$SECOND_DIR" | grep -c '^pid=')" = 1 ] ||
    fail "command line: a client was started"
note "command line: first client stopped, box, then the end"

# 2. Launch button: the box, then back to the window, which still works.
start_standin
before=$(pids_of_clients)
[ "$(echo $before | wc -w)" = 2 ] || fail "two clients expected, found [$before]"
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "Launch: no main window"
sleep 0.5
click_at "$win" 68 150
box=$(wait_window "Steam仍在运行" 30) || fail "Launch: no box titled Steam仍在运行"
one_of_two_left "Launch" "$before"
values_untouched "Launch"
close_window "$box"
sleep 1
is_running || fail "Launch: Sorvella ended"
window_visible "$MAIN_TITLE" || fail "Launch: the main window is gone"
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "Launch: exit code"
note "Launch: first client stopped, box, window stays"
note "ok"
