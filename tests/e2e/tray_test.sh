#!/usr/bin/env bash
# The notification-area resident under an XEMBED notification area (Debian's trayer): -tray
# shows no window, only the icon; its menu, opened with a right-click on the docked icon and
# driven with the arrow keys and Enter, switches to an account and stays, opens the window (a
# Launch from it closes only the window; asked for during a slow switch, it opens after the
# switch), turns the start at sign-in on and off as Task Manager's switch sees it, and "退出"
# ends it. A second -tray opens the first one's window and ends; the first keeps its one icon.
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
CHANGES="$SORVELLA_SOURCE/tests/e2e/vdf_changes.py"
MAIN_TITLE="Sorvella V1.4"
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
APPROVED_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
E2E_PIDS+=($!)

steam_dir_create "$TODAY/loginusers.vdf"
CONFIG_DIR="$STEAM_DIR_UNIX/config"
cp "$TODAY/config.vdf" "$CONFIG_DIR/config.vdf"
cp "$CONFIG_DIR/loginusers.vdf" "$E2E_DIR/loginusers.orig"
reg_set AutoLoginUser REG_SZ alice

# The docked icons: "WIDTHxHEIGHT ABSX ABSY" of each window of Wine's explorer.exe inside
# trayer's panel.
docked_icons() {
    xwininfo -root -tree 2>/dev/null | awk '
        /"panel": \("panel" "trayer"\)/ { inside = 1; depth = match($0, /[^ ]/); next }
        inside && match($0, /[^ ]/) <= depth && /0x[0-9a-f]+ / { inside = 0 }
        inside && /"explorer\.exe"/ {
            if (match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/)) {
                split(substr($0, RSTART, RLENGTH), part, /[x+ ]+/)
                print part[1] "x" part[2], part[5], part[6]
            }
        }'
}

wait_icon() { # prints the one docked icon's line
    local i line
    for i in $(seq 200); do
        line=$(docked_icons | head -n1)
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# click_icon BUTTON: a click on the middle of the docked icon (1 left, 3 right).
click_icon() {
    local line size x y w h
    line=$(wait_icon) || fail "$SCENARIO: no icon in the notification area"
    read -r size x y <<<"$line"
    w=${size%x*} h=${size#*x}
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) sleep 0.2 click "$1"
}

# menu KEYS...: right-click the icon, then the keys, one by one, to the popup menu.
menu() {
    click_icon 3
    sleep 1
    local key
    for key in "$@"; do
        # xdotool asks X for the focus first, which Wine's menu window leaves odd: it says so.
        xdotool key "$key" 2>/dev/null
        sleep 0.3
    done
}

run_value() {
    wine reg query "$RUN_KEY" /v Sorvella 2>/dev/null | tr -d '\r' | grep -E '^ +Sorvella +REG_SZ' |
        sed -E 's/^ +Sorvella +REG_SZ {4}//'
}

last_sign_in() { standin_log | grep -E '^(signin|chooser)=' | tail -n1; }

wait_for_client_starts() { # N
    local i
    for i in $(seq 200); do
        [ "$(standin_log | grep -c '^pid=')" -ge "$1" ] && [ -n "$(last_sign_in)" ] && return 0
        sleep 0.05
    done
    fail "$SCENARIO: $1 client starts expected, log: $(standin_log)"
}

# 1. -tray: the icon, no window.
SCENARIO="-tray"
start_standin
sorvella_start -tray -silent
wait_icon >/dev/null || fail "$SCENARIO: no icon in the notification area"
sleep 1
is_running || fail "$SCENARIO: the resident ended"
shown=$(xdotool search --onlyvisible --name 'Sorvella' 2>/dev/null | head -n1)
[ -z "$shown" ] || fail "$SCENARIO: a window is shown: $(xdotool getwindowname "$shown")"
[ "$(docked_icons | wc -l)" = 1 ] || fail "$SCENARIO: $(docked_icons | wc -l) icons"
note "$SCENARIO: one icon, no window"

# 2. A second -tray asks the first to show its window and ends with 0; the first keeps its one
# icon, and closing the window leaves it running.
SCENARIO="second -tray"
code=$(cd "$E2E_DIR" && timeout 60 wine ./Sorvella.exe -tray >/dev/null 2>&1; echo $?)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: the resident showed no window"
is_running || fail "$SCENARIO: the first resident ended"
[ "$(docked_icons | wc -l)" = 1 ] || fail "$SCENARIO: $(docked_icons | wc -l) icons"
close_window "$win"
for i in $(seq 100); do window_visible "$MAIN_TITLE" || break; sleep 0.1; done
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window did not close"
sleep 0.5
is_running || fail "$SCENARIO: closing the window ended the resident"
note "$SCENARIO: ended with 0, the first showed its window, one icon"

# 3. The menu's second account (alice, signed in last, comes first; bob next): the switch runs,
# the resident stays. The other arguments reach the client; -tray does not.
SCENARIO="menu switch"
old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
menu Down Down Return
wait_for_client_starts 2
standin_log | grep -q "^ended=shutdown pid=$old_pid\$" || fail "$SCENARIO: the old client did not end cleanly"
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
got=$(python3 "$CHANGES" "$E2E_DIR/loginusers.orig" "$CONFIG_DIR/loginusers.vdf")
[ "$got" = "users/76561198000000777/AutoLogin: 1 -> 0
users/76561198000000888/AllowAutoLogin: 0 -> 1
users/76561198000000888/AutoLogin: 0 -> 1
users/76561198000000888/Timestamp: 1783400000 -> NOW" ] || fail "$SCENARIO: loginusers.vdf changed [$got]"
cmdline=$(standin_log | grep '^cmdline=' | tail -n1)
case "$cmdline" in
    *-silent*) ;;
    *) fail "$SCENARIO: the argument did not reach the client: $cmdline" ;;
esac
case "$cmdline" in
    *-tray*) fail "$SCENARIO: -tray reached the client: $cmdline" ;;
esac
sleep 1
is_running || fail "$SCENARIO: the resident ended after the switch"
[ "$(docked_icons | wc -l)" = 1 ] || fail "$SCENARIO: $(docked_icons | wc -l) icons after the switch"
note "$SCENARIO: switched to bob, resident still there"

# 3b. The account the running client publishes as signed in comes first: with alice published
# (ActiveProcess, the running client's pid), the second item is bob, the preselection; a pid
# that runs no client marks nobody, and the preselection comes first again.
SCENARIO="signed in first"
client_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
active_set() { # ACCOUNT_ID PID
    wine reg add "$STEAM_KEY\\ActiveProcess" /v ActiveUser /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
        wine reg add "$STEAM_KEY\\ActiveProcess" /v pid /t REG_DWORD /d "$2" /f >/dev/null 2>&1 ||
        fail "$SCENARIO: reg add ActiveProcess"
}
active_set 39735049 "$client_pid"   # alice: 76561198000000777 less 76561197960265728
before=$(standin_log | grep -c '^pid=')
menu Down Down Return
wait_for_client_starts $((before + 1))
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the second item switched to: $(last_sign_in)"
# The client that was published has ended: its pid names no client now.
before=$(standin_log | grep -c '^pid=')
menu Down Down Return
wait_for_client_starts $((before + 1))
[ "$(last_sign_in)" = signin=alice ] || fail "$SCENARIO: with a dead pid the second item switched to: $(last_sign_in)"
# Back to bob for what follows.
before=$(standin_log | grep -c '^pid=')
menu Down Down Return
wait_for_client_starts $((before + 1))
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: back to bob: $(last_sign_in)"
wine reg delete "$STEAM_KEY\\ActiveProcess" /f >/dev/null 2>&1
is_running || fail "$SCENARIO: the resident ended"
note "$SCENARIO: the published account first, none for a dead pid"

# 4. A click on the icon, and "打开 Sorvella", build the window with the accounts read anew (bob
# now signed in last); a Launch from it switches and closes only the window; the close button
# too closes only the window.
SCENARIO="window from the icon and the menu"
click_icon 1
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no window after a click on the icon"
sleep 0.5
# The picker as a screen reader reads it: the account signed in last, as the file says now.
shown=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' | awk -F'\t' '$1 == 1 {print $4}')
[ "$shown" = bob ] || fail "$SCENARIO: the window shows [$shown], not bob, signed in last now"
close_window "$win"
for i in $(seq 100); do window_visible "$MAIN_TITLE" || break; sleep 0.1; done
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window did not close"
sleep 0.5
is_running || fail "$SCENARIO: closing the window ended the resident"
menu Down Down Down Return
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no window the second time"
sleep 0.5
before=$(standin_log | grep -c '^pid=')
press_key "$win" Up     # bob is preselected now; alice is before it
sleep 0.3
press_key "$win" Return
wait_for_client_starts $((before + 1))
[ "$(last_sign_in)" = signin=alice ] || fail "$SCENARIO: the new client: $(last_sign_in)"
for i in $(seq 200); do window_visible "$MAIN_TITLE" || break; sleep 0.1; done
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window stayed after Launch"
sleep 1
is_running || fail "$SCENARIO: the resident ended after Launch"
note "$SCENARIO: built anew, Launch closed only the window"

# 5. "开机时启动" writes the Run value naming this program, with the arguments it hands on to the
# client, and removes it again.
SCENARIO="start at sign-in"
[ -z "$(run_value)" ] || fail "$SCENARIO: a Run value before: $(run_value)"
menu Up Up Return
expected="\"$(winepath -w "$E2E_DIR/Sorvella.exe" | tr -d '\r')\" -tray -silent"
for i in $(seq 50); do [ -n "$(run_value)" ] && break; sleep 0.1; done
[ "$(run_value)" = "$expected" ] || fail "$SCENARIO: Run value [$(run_value)], expected [$expected]"
menu Up Up Return
for i in $(seq 50); do [ -z "$(run_value)" ] && break; sleep 0.1; done
[ -z "$(run_value)" ] || fail "$SCENARIO: the value stayed: $(run_value)"
note "$SCENARIO: written as $expected, then removed"

# 5b. Turned off in Task Manager (StartupApproved 03...): shown unchecked, so the item turns it on:
# the Run value stays and Task Manager's switch goes (enabled). Then off: both gone.
SCENARIO="disabled in Task Manager"
approved_present() { wine reg query "$APPROVED_KEY" /v Sorvella >/dev/null 2>&1; }
wine reg add "$RUN_KEY" /v Sorvella /t REG_SZ /d "$expected" /f >/dev/null 2>&1 || fail "$SCENARIO: reg add Run"
wine reg add "$APPROVED_KEY" /v Sorvella /t REG_BINARY /d 030000000102030405060708 /f >/dev/null 2>&1 ||
    fail "$SCENARIO: reg add StartupApproved"
menu Up Up Return
for i in $(seq 50); do approved_present || break; sleep 0.1; done
approved_present && fail "$SCENARIO: Task Manager's switch stayed (the item was shown checked and turned it off?)"
[ "$(run_value)" = "$expected" ] || fail "$SCENARIO: Run value [$(run_value)], expected [$expected]"
menu Up Up Return
for i in $(seq 50); do [ -z "$(run_value)" ] && break; sleep 0.1; done
[ -z "$(run_value)" ] || fail "$SCENARIO: the value stayed: $(run_value)"
approved_present && fail "$SCENARIO: Task Manager's switch is back"
note "$SCENARIO: unchecked, turned on (enabled), then off"

# 5c. The window asked for during a slow switch (the client ignores the request to quit, and after
# 10 s the box asks before ending it) opens once the switch is over, and the switch finishes
# meanwhile.
SCENARIO="window during a slow switch"
: >"$STEAM_DIR_UNIX/standin-ignore-shutdown"
before=$(standin_log | grep -c '^pid=')
menu Down Down Return
sleep 2
click_icon 1
sleep 3
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window opened during the switch"
box=$(wait_window "Steam 未退出" 30) || fail "$SCENARIO: no box asked before the forced end"
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window opened while the box asked"
sleep 0.3
press_key "$box" alt+f
wait_for_client_starts $((before + 1))
rm -f "$STEAM_DIR_UNIX/standin-ignore-shutdown"
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no window after the switch"
close_window "$win"
for i in $(seq 100); do window_visible "$MAIN_TITLE" || break; sleep 0.1; done
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window did not close"
sleep 0.5
is_running || fail "$SCENARIO: the resident ended"
# Back to alice (now second in the menu, after bob signed in) for what follows.
before=$(standin_log | grep -c '^pid=')
menu Down Down Return
wait_for_client_starts $((before + 1))
[ "$(last_sign_in)" = signin=alice ] || fail "$SCENARIO: back to alice: $(last_sign_in)"
note "$SCENARIO: the switch finished, then the window opened"

# 6. "退出" ends the resident with 0 and takes its icon away.
SCENARIO="exit"
menu Up Return
[ "$(wait_exit 30)" = 0 ] || fail "$SCENARIO: exit code"
for i in $(seq 50); do [ -z "$(docked_icons)" ] && break; sleep 0.1; done
[ -z "$(docked_icons)" ] || fail "$SCENARIO: the icon stayed"
note "$SCENARIO: ended with 0, icon gone"

# 7. "退出" while the window is open ends both, with 0.
SCENARIO="exit with the window open"
sorvella_start -tray
# The resident was just started: its icon docked and a moment given before the first menu. (Keys
# that once reached nothing here went to a stand-in client's console window, which took the
# focus after the client had logged its start; the stand-in has no console now.)
wait_icon >/dev/null || fail "$SCENARIO: no icon"
sleep 1
menu Down Down Down Return
wait_window "$MAIN_TITLE" 30 >/dev/null || fail "$SCENARIO: no window"
sleep 0.5
menu Up Return
[ "$(wait_exit 30)" = 0 ] || fail "$SCENARIO: exit code"
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window stayed"
note "$SCENARIO: both ended, exit code 0"

# 8. With -user= the switch runs as always: -TRAY (any case) is ignored and not handed on.
SCENARIO="-user= wins"
before=$(standin_log | grep -c '^pid=')
sorvella_start -TRAY -user=bob
[ "$(wait_exit 40)" = 0 ] || fail "$SCENARIO: exit code"
wait_for_client_starts $((before + 1))
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
cmdline=$(standin_log | grep '^cmdline=' | tail -n1)
case "$cmdline" in
    *-TRAY* | *-tray*) fail "$SCENARIO: -TRAY reached the client: $cmdline" ;;
esac
[ -z "$(docked_icons)" ] || fail "$SCENARIO: an icon was added"
note "$SCENARIO: switched, no icon, -TRAY kept back"

# 9. Without a Steam directory the resident starts all the same; the window it is asked for says
# why it cannot show, and the resident stays.
SCENARIO="no Steam directory"
kill_windows_processes steam.exe
reg_delete SteamPath
sorvella_start -tray
wait_icon >/dev/null || fail "$SCENARIO: no icon"
click_icon 1
box=$(wait_window "失败" 30) || fail "$SCENARIO: no box"
close_window "$box"
sleep 1
is_running || fail "$SCENARIO: the resident ended"
window_visible "$MAIN_TITLE" && fail "$SCENARIO: the window is shown"
menu Up Return
[ "$(wait_exit 30)" = 0 ] || fail "$SCENARIO: exit code"
note "$SCENARIO: started, told, stayed, ended with 0"

# 10. Run from a temporary folder (as when opened straight out of a zip): turning the start at
# sign-in on is refused with a box, and no Run value is written.
SCENARIO="from a temporary folder"
temp_unix=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r')
[ -d "$temp_unix" ] || fail "$SCENARIO: no temporary folder [$temp_unix]"
mkdir -p "$temp_unix/Sorvella.zip"
cp "$SORVELLA_EXE" "$temp_unix/Sorvella.zip/Sorvella.exe"
(cd "$temp_unix/Sorvella.zip" && wine ./Sorvella.exe -tray >/dev/null 2>&1) &
temp_pid=$!
E2E_PIDS+=($temp_pid)
wait_icon >/dev/null || fail "$SCENARIO: no icon"
sleep 1
menu Up Up Return
box=$(wait_window "无法设置开机时启动" 30) || fail "$SCENARIO: no box"
close_window "$box"
sleep 0.5
[ -z "$(run_value)" ] || fail "$SCENARIO: a Run value was written: $(run_value)"
menu Up Return
for i in $(seq 300); do kill -0 "$temp_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$temp_pid" 2>/dev/null && fail "$SCENARIO: the resident did not end"
note "$SCENARIO: refused with a box, nothing written"
note "ok"
