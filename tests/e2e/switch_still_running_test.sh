#!/usr/bin/env bash
# One switch at a time on a Windows session: while another switch holds the session's lock
# (here a helper holds it), a switch waits for it up to 20 s and then says "Steam仍在运行"
# without stopping or writing anything. From the command line the program then ends once the box
# is closed, its window never shown; from the Launch button it stays. A lock given up within the
# wait lets the switch go on.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
reg_set AutoLoginUser REG_SZ before
reg_set RememberPassword REG_DWORD 0
MAIN_TITLE="Sorvella V1.4"

values_untouched() {
    [ "$(reg_get AutoLoginUser)" = before ] || fail "$1: AutoLoginUser was written: $(reg_get AutoLoginUser)"
    [ "$(reg_get RememberPassword)" = 0x0 ] || fail "$1: RememberPassword was written"
}
client_untouched() {
    [ "$(count_processes steam.exe)" = 1 ] || fail "$1: $(count_processes steam.exe) clients run"
    [ -e "$STEAM_DIR_UNIX/steam-shutdown.log" ] && fail "$1: the client was asked to quit"
    [ "$(standin_log | grep -c '^pid=')" = 1 ] || fail "$1: a client was started"
}

hold_lock() {
    local out="$E2E_DIR/hold.out"
    rm -f "$out"
    (wine "$STANDIN_DIR/hold.exe" mutex 'Local\Sorvella.Switch' >"$out" 2>/dev/null) &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 200); do grep -q holding "$out" 2>/dev/null && break; sleep 0.05; done
    grep -q holding "$out" || fail "the lock holder did not start"
}

start_standin

# 1. Command line: the box after the wait, then the end after it is closed.
hold_lock
started=$(date +%s)
sorvella_start -user=alice
box=$(wait_window "Steam仍在运行" 40) || fail "command line: no box titled Steam仍在运行"
waited=$(($(date +%s) - started))
[ "$waited" -ge 19 ] || fail "command line: the box came after ${waited} s, before the 20 s wait"
window_visible "$MAIN_TITLE" && fail "command line: the main window is shown"
client_untouched "command line"
values_untouched "command line"
is_running || fail "command line: ended before the box was closed"
close_window "$box"
[ "$(wait_exit 20)" = 1 ] || fail "command line: exit code"
note "command line: waited ${waited} s, box, nothing touched, then the end"

# 2. Launch button: the box, then back to the window, which still works.
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "Launch: no main window"
sleep 0.5
click_at "$win" 68 150
box=$(wait_window "Steam仍在运行" 40) || fail "Launch: no box titled Steam仍在运行"
client_untouched "Launch"
values_untouched "Launch"
close_window "$box"
sleep 1
is_running || fail "Launch: Sorvella ended"
window_visible "$MAIN_TITLE" || fail "Launch: the main window is gone"
close_window "$win"
# The window's run ends with the code of the last switch tried in it.
[ "$(wait_exit 20)" = 1 ] || fail "Launch: exit code"
note "Launch: box, window stays"

# 3. The lock given up during the wait: the switch goes on.
kill_windows_processes hold.exe
hold_lock
sorvella_start -user=alice
sleep 3
is_running || fail "released: ended before the lock was given up"
kill_windows_processes hold.exe
[ "$(wait_exit 30)" = 0 ] || fail "released: exit code"
[ "$(reg_get AutoLoginUser)" = alice ] || fail "released: AutoLoginUser is $(reg_get AutoLoginUser)"
note "released: the switch went on"
note "ok"
