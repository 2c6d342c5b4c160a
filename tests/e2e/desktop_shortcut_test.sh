#!/usr/bin/env bash
# A desktop shortcut per account: a right-click on the account field and the menu item
# "创建桌面快捷方式" say 已创建快捷方式 and leave "Steam - frostbyte_cn.lnk" in the desktop folder;
# opening that shortcut later switches the client to that account. Shift+F10 opens the same menu
# from the keyboard and the second shortcut replaces the first.
# Wine hands every saved shortcut to its desktop-entry writer: kept off, so nothing is written
# outside the prefix.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
FIELD_X=100 FIELD_Y=50

# A new prefix links the desktop folder to the Unix home folder: give it a folder of its own.
# Through a file, not a pipe: a Wine service this process may bring up keeps a pipe open, and
# the command substitution would wait for it without end (seen once in a full run).
wine cmd /c echo %USERPROFILE% >"$E2E_DIR/profile" 2>/dev/null </dev/null
profile=$(tr -d '\r' <"$E2E_DIR/profile")
desktop=$(winepath -u "$profile" 2>/dev/null)/Desktop
[ -L "$desktop" ] && rm "$desktop"
mkdir -p "$desktop"
shortcut="$desktop/Steam - frostbyte_cn.lnk"

# choose_item HOW: opens the field's menu (right-click or Shift+F10) and chooses its item.
choose_item() {
    case $1 in
        mouse) window_geometry "$win"
               xdotool mousemove $((WX + FIELD_X)) $((WY + FIELD_Y)) sleep 0.1 click 3 ;;
        keyboard) press_key "$win" shift+F10 2>/dev/null ;;
    esac
    sleep 1
    # The menu's loop reads the keys of the window's thread.
    xdotool key --window "$win" Down sleep 0.1 key --window "$win" Return 2>/dev/null
}

# 1. Right-click, choose the item: the box, and the shortcut on the desktop with nothing else.
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "no main window"
sleep 0.5
choose_item mouse
box=$(wait_window "已创建快捷方式" 30) || fail "mouse: no box titled 已创建快捷方式"
[ -f "$shortcut" ] || fail "mouse: no shortcut; desktop holds: $(ls "$desktop")"
[ "$(ls -A "$desktop" | wc -l)" = 1 ] || fail "mouse: more than the shortcut on the desktop: $(ls -A "$desktop")"
close_window "$box"
sleep 1
is_running || fail "mouse: Sorvella ended"
note "right-click: box and shortcut"

# 2. Shift+F10 while the field has the keyboard: the same item; the shortcut is replaced.
printf 'an older file' >"$shortcut"
choose_item keyboard
box=$(wait_window "已创建快捷方式" 30) || fail "keyboard: no box titled 已创建快捷方式"
# A shell link starts with its header size, 0x4C.
[ "$(head -c 4 "$shortcut" | od -An -tx1 | tr -d ' ')" = 4c000000 ] || fail "keyboard: the shortcut was not replaced"
[ "$(ls -A "$desktop" | wc -l)" = 1 ] || fail "keyboard: more than the shortcut on the desktop: $(ls -A "$desktop")"
close_window "$box"
sleep 1
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "exit code"
note "Shift+F10: box, shortcut replaced"

# 3. Opening the shortcut switches the running client to its account.
reg_set AutoLoginUser REG_SZ before
start_standin
# start waits only for the shell to open the link, not for the program it starts: the new
# client's start is the switch's last step.
(cd "$desktop" && wine start /wait 'Steam - frostbyte_cn.lnk' >/dev/null 2>&1)
for i in $(seq 300); do
    [ "$(standin_log | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.1
done
[ "$(standin_log | grep -c '^pid=')" = 2 ] || fail "open: the client was not started again: $(standin_log)"
[ "$(reg_get AutoLoginUser)" = frostbyte_cn ] || fail "open: AutoLoginUser is '$(reg_get AutoLoginUser)'"
[ "$(reg_get RememberPassword)" = 0x1 ] || fail "open: RememberPassword is '$(reg_get RememberPassword)'"
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe" ' ] ||
    fail "open: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
for i in $(seq 100); do
    [ "$(count_processes Sorvella.exe)" = 0 ] && break
    sleep 0.1
done
[ "$(count_processes Sorvella.exe)" = 0 ] || fail "open: Sorvella still runs after the switch"
[ "$(count_processes steam.exe)" = 1 ] || fail "open: $(count_processes steam.exe) clients run, expected 1"
note "shortcut opened: switched to frostbyte_cn"
note "ok"
