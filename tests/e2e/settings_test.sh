#!/usr/bin/env bash
# Sorvella's own settings, by keyboard, against the stand-in client: a note set through the
# account menu is written to %APPDATA%\Sorvella\Sorvella.ini, read by a screen reader as the
# field's description and still there after a restart; hiding an account shows the next one and
# "显示隐藏的账户" shows it again, marked; a default state and launch arguments reach the client on
# Launch and on -user= (the command line's -state= wins, its own arguments follow); a damaged file
# gives its box at start, the settings items refuse it, and it stays byte for byte; a Sorvella.ini
# beside the program is the one used (portable use); a read-only, hand-edited one there is read
# and used, its changes refused before any input box, and a copy Windows kept of it in the
# VirtualStore is told; -user= tells only a value of its account's own section.
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
MAIN_TITLE="Sorvella V1.4"

steam_dir_create >/dev/null
CONFIG_DIR="$STEAM_DIR_UNIX/config"
VDF="$CONFIG_DIR/loginusers.vdf"
cp "$TODAY/loginusers.vdf" "$VDF"
cp "$TODAY/config.vdf" "$CONFIG_DIR/config.vdf"
ALICE=76561198000000777
BOB=76561198000000888

APPDATA_UNIX=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$APPDATA_UNIX" ] || fail "no APPDATA folder: '$APPDATA_UNIX'"
INI="$APPDATA_UNIX/Sorvella/Sorvella.ini"
PORTABLE_INI="$E2E_DIR/Sorvella.ini"

# The field (child 1) as a screen reader reads it: value and description.
tree() { wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r'; }
field() { tree | awk -F'\t' '$1 == 1 { print $4 }'; }
description() { tree | awk -F'\t' '$1 == 1 { print $8 }'; }

wait_field() { # WANT LABEL
    local i got=""
    for i in $(seq 50); do
        got=$(field)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the field shows '$got', not '$1'"
}
wait_description() { # WANT LABEL
    local i got=""
    for i in $(seq 50); do
        got=$(description)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the field is described as '$got', not '$1'"
}

start_window() { # LABEL [ARGS...]
    local label=$1
    shift
    sorvella_start "$@"
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$label: no main window"
    xdotool mousemove 5 5
    sleep 0.7
}

close_main() { # LABEL
    close_window "$win"
    [ "$(wait_exit 20)" = 0 ] || fail "$1: exit code"
}

# A click on the window's bottom edge, where nothing is, gives it the activation (a client's
# console window or a closed box may have it); the field keeps the keyboard focus.
activate() {
    window_geometry "$win"
    click_at "$win" 8 $((WH - 6))
    sleep 0.5
}

# menu KEYS...: the field's menu from the keyboard, then the keys (an item's underlined letter).
menu() {
    activate
    press_key "$win" shift+F10
    sleep 0.8
    local key
    for key in "$@"; do
        xdotool key --window "$win" "$key"
        sleep 0.6
    done
}

# input TITLE TEXT: the input box titled TITLE gets TEXT in place of what it holds (selected),
# then Enter.
input() {
    local box
    box=$(wait_window "$1" 30) || {
        screenshot "$E2E_DIR/no-input-box.png"
        fail "no input box titled $1"
    }
    sleep 0.7
    xdotool key --window "$box" BackSpace
    [ -z "$2" ] || xdotool type --window "$box" --delay 40 -- "$2"
    sleep 0.3
    xdotool key --window "$box" Return
    local i
    for i in $(seq 50); do
        window_visible "$1" || return 0
        sleep 0.1
    done
    fail "the input box $1 stayed open"
}

client_starts() { standin_log | grep -c '^pid='; }
last_cmdline() { standin_log | grep '^cmdline=' | tail -n1; }

# 1. No settings at start: no box, no file. A note through the menu (备注, N): written to
# %APPDATA%\Sorvella\Sorvella.ini, described on the field.
start_window "note"
[ "$(field)" = alice ] || fail "note: the field shows '$(field)'"
[ ! -e "$APPDATA_UNIX/Sorvella" ] || fail "note: the settings folder was made at start"
menu n
input "备注" "main"
wait_description "main" "note"
[ "$(cat "$INI")" = "$(printf '[%s]\r\nnote=main\r' "$ALICE")" ] || fail "note: the file holds $(od -c "$INI" | head)"
[ ! -e "$INI.bak" ] || fail "note: a backup of a file that was not there"
close_main "note"
note "备注: written to Sorvella.ini and described on the field"

# 2. The note after a restart; then a second change keeps the first file as Sorvella.ini.bak.
start_window "restart"
wait_description "main" "restart"
cp "$INI" "$E2E_DIR/ini.before"
menu n
input "备注" "main2"
wait_description "main2" "second note"
cmp -s "$INI.bak" "$E2E_DIR/ini.before" || fail "second note: Sorvella.ini.bak is not the file before"
note "restart: the note read again; a change keeps Sorvella.ini.bak"

# Esc cancels the box; a note of 65 characters is refused in a box of its own, and the input box
# stays open with it.
cp "$INI" "$E2E_DIR/ini.before"
menu n
box=$(wait_window "备注" 30) || fail "esc: no input box"
sleep 0.5
xdotool key --window "$box" Escape
for i in $(seq 50); do window_visible "备注" || break; sleep 0.1; done
window_visible "备注" && fail "esc: the input box stayed open"
menu n
box=$(wait_window "备注" 30) || fail "long: no input box"
sleep 0.5
xdotool key --window "$box" BackSpace
xdotool type --window "$box" --delay 10 -- "$(printf 'x%.0s' $(seq 65))"
sleep 0.3
xdotool key --window "$box" Return
for i in $(seq 50); do
    [ "$(xdotool search --onlyvisible --name '^备注$' 2>/dev/null | wc -l)" = 2 ] && break
    sleep 0.1
done
[ "$(xdotool search --onlyvisible --name '^备注$' 2>/dev/null | wc -l)" = 2 ] || fail "long: no refusal box"
refusal=$(xdotool search --onlyvisible --name '^备注$' | grep -v "^$box\$" | head -n1)
press_key "$refusal" Return
sleep 0.5
window_visible "备注" || fail "long: the input box closed"
xdotool key --window "$box" Escape
sleep 0.5
cmp -s "$INI" "$E2E_DIR/ini.before" || fail "esc and long: the file changed"
wait_description "main2" "esc and long"
note "Esc cancels; a note over 64 characters is refused and nothing is written"

# 3. Hide alice (H): bob, the next one, is shown; 显示隐藏的账户 (V) lists her again, marked.
menu h
wait_field bob "hide"
grep -q '^hidden=1' "$INI" || fail "hide: no hidden=1 in the file"
press_key "$win" Up
sleep 0.5
[ "$(field)" = bob ] || fail "hide: alice can still be reached"
menu v
press_key "$win" Up
wait_field alice "show hidden"
wait_description "main2 · 已隐藏" "show hidden"
menu h  # 取消隐藏
sleep 1
grep -q '^hidden=' "$INI" && fail "unhide: hidden= is still in the file"
wait_description "main2" "unhide"
close_main "hide"
note "隐藏此账户, 显示隐藏的账户, 取消隐藏: as the list shows them"

# 4. bob's defaults: offline (S, F) and -silent (A); Launch from the window with a client that
# has alice signed in: a full switch, offline, -silent before the command line's own -tail.
reg_set AutoLoginUser REG_SZ alice
start_standin
starts=$(client_starts)
start_window "defaults" -tail
press_key "$win" Down
wait_field bob "defaults"
menu s f
for i in $(seq 50); do grep -q '^state=offline' "$INI" && break; sleep 0.1; done
grep -q '^state=offline' "$INI" || fail "defaults: no state=offline: $(cat "$INI")"
menu a
input "启动参数" "-silent"
# The box is gone before the file is written: the write may still be under way.
for i in $(seq 50); do grep -q '^args=-silent' "$INI" && break; sleep 0.1; done
grep -q '^args=-silent' "$INI" || fail "defaults: no args=-silent: $(cat "$INI")"
press_key "$win" Return
[ "$(wait_exit 30)" = 0 ] || fail "defaults: Launch did not end the program"
for i in $(seq 100); do [ "$(client_starts)" -gt "$starts" ] && break; sleep 0.1; done
[ "$(last_cmdline)" = 'cmdline="C:\Steam\steam.exe"  -silent -tail' ] || fail "defaults: $(last_cmdline)"
standin_log | tail -n1 | grep -q '^offline=1$' || fail "defaults: not offline: $(standin_log | tail -n2)"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "defaults: AutoLoginUser is $(reg_get AutoLoginUser)"
note "Launch: bob's default state and arguments reached the client"

# 5. -user=BOB (A to Z folded) with -state=online, bob signed in offline by the client started
# above: the command line's state wins (a full switch), the account's arguments come first.
starts=$(client_starts)
sorvella_start -user=BOB -state=online -x
[ "$(wait_exit 30)" = 0 ] || fail "-user=: exit code"
for i in $(seq 100); do [ "$(client_starts)" -gt "$starts" ] && break; sleep 0.1; done
[ "$(last_cmdline)" = 'cmdline="C:\Steam\steam.exe"  -silent -x' ] || fail "-user=: $(last_cmdline)"
standin_log | tail -n1 | grep -q '^signin=' || fail "-user=: the state online did not win: $(standin_log | tail -n2)"
note "-user=: the account's arguments first; -state= on the command line wins"

# 6. A damaged file: the box at start, the settings items refuse it before any input box, and it
# stays byte for byte.
printf '[%s]\r\nargs=-silent\r\nbroken line\r\n' "$BOB" >"$INI"
cp "$INI" "$E2E_DIR/ini.damaged"
sorvella_start
box=$(wait_window "无法读取设置" 30) || fail "damaged: no box at start"
text=$(wine "$STANDIN_DIR/accreader.exe" "无法读取设置" 2>/dev/null | tr -d '\r')
printf '%s' "$text" | grep -q '第 3 行无法识别' || fail "damaged: the box says $text"
press_key "$box" Return
win=$(wait_window "$MAIN_TITLE" 30) || fail "damaged: no main window"
xdotool mousemove 5 5
sleep 0.7
menu n
box=$(wait_window "设置未保存" 30) || fail "damaged: no box for the note"
window_visible "备注" && fail "damaged: the input box opened"
press_key "$box" Return
sleep 0.5
close_main "damaged"
cmp -s "$INI" "$E2E_DIR/ini.damaged" || fail "damaged: the file changed"
[ -z "$(ls "$APPDATA_UNIX/Sorvella" | grep -v '^Sorvella.ini')" ] || fail "damaged: left: $(ls "$APPDATA_UNIX/Sorvella")"
note "a damaged file: its box, refused, byte for byte"

# 6b. -user= with that file: the same box, then the switch without the account's defaults (no
# -silent; bob is signed in, so the client takes the command line over), and the program ends
# with 2: done, but not as the user set it.
handoffs=$(standin_log | grep -c '^handoff=')
sorvella_start -user=bob
box=$(wait_window "无法读取设置" 30) || fail "-user= damaged: no box"
press_key "$box" Return
code=$(wait_exit 30)
[ "$code" = 2 ] || fail "-user= damaged: exit code $code, not 2"
for i in $(seq 100); do [ "$(standin_log | grep -c '^handoff=')" -gt "$handoffs" ] && break; sleep 0.1; done
[ "$(standin_log | grep '^handoff=' | tail -n1)" = 'handoff="C:\Steam\steam.exe" ' ] ||
    fail "-user= damaged: $(standin_log | tail -n2)"
cmp -s "$INI" "$E2E_DIR/ini.damaged" || fail "-user= damaged: the file changed"
note "-user= with a damaged file: its box, the switch without the account's defaults"

# 7. Portable use: a Sorvella.ini beside the program is the one read and written.
rm -f "$INI"
# bob, signed in by the switch above, is preselected: his note comes before the mark.
printf '[%s]\nnote=portable\n' "$BOB" >"$PORTABLE_INI"
start_window "portable"
wait_description "portable · 已登录" "portable"
menu p
sleep 1
[ "$(cat "$PORTABLE_INI")" = "$(printf '[%s]\nnote=portable\npin=1' "$BOB")" ] ||
    fail "portable: $(cat "$PORTABLE_INI")"
[ ! -e "$INI" ] || fail "portable: the file in APPDATA was written"
close_main "portable"
note "portable: the file beside the program, LF kept"

# 8. A read-only, hand-edited file beside the program (indented lines, blanks around the name,
# the key and the value, a header with a comment, tabs) is read and used: bob's note describes
# the field. hidden=true is told for that key alone; a copy in the VirtualStore is told too.
printf '; mine\r\n  [ %s ] ; bob\r\n\tnote = hand edited \r\n  hidden=true\r\n' "$BOB" >"$PORTABLE_INI"
cp "$PORTABLE_INI.bak" "$E2E_DIR/bak.before"
cp "$PORTABLE_INI" "$E2E_DIR/ini.readonly"
wine cmd /c attrib +r "$(winepath -w "$PORTABLE_INI")" >/dev/null 2>&1
LOCALAPPDATA_UNIX=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
E2E_WIN=$(winepath -w "$E2E_DIR" | tr -d '\r')
STORE_DIR="$LOCALAPPDATA_UNIX/VirtualStore/$(printf '%s' "${E2E_WIN:3}" | tr '\\' /)"
mkdir -p "$STORE_DIR"
printf '[%s]\r\nnote=hidden copy\r\n' "$BOB" >"$STORE_DIR/Sorvella.ini"
sorvella_start
box=$(wait_window "无法读取设置" 30) || fail "read-only: no box for hidden=true"
text=$(wine "$STANDIN_DIR/accreader.exe" "无法读取设置" 2>/dev/null | tr -d '\r')
printf '%s' "$text" | grep -q '第 4 行的 hidden 值无法使用' || fail "read-only: the box says $text"
printf '%s' "$text" | grep -q 'Windows 另存的副本在 .*VirtualStore.*Sorvella.ini，请移到此处' ||
    fail "read-only: the VirtualStore copy is not told: $text"
press_key "$box" Return
win=$(wait_window "$MAIN_TITLE" 30) || fail "read-only: no main window"
xdotool mousemove 5 5
sleep 0.7
wait_description "hand edited · 已登录" "read-only"
menu n
box=$(wait_window "设置未保存" 30) || fail "read-only: no box for the note"
window_visible "备注" && fail "read-only: the input box opened"
text=$(wine "$STANDIN_DIR/accreader.exe" "设置未保存" 2>/dev/null | tr -d '\r')
printf '%s' "$text" | grep -q '文件为只读' || fail "read-only: the refusal says $text"
press_key "$box" Return
sleep 0.5
close_main "read-only"
cmp -s "$PORTABLE_INI" "$E2E_DIR/ini.readonly" || fail "read-only: the file changed"
cmp -s "$STORE_DIR/Sorvella.ini" <(printf '[%s]\r\nnote=hidden copy\r\n' "$BOB") ||
    fail "read-only: the VirtualStore copy changed"
cmp -s "$PORTABLE_INI.bak" "$E2E_DIR/bak.before" || fail "read-only: the backup changed"
[ -z "$(ls "$E2E_DIR" | grep '^Sorvella.ini.sorvella')" ] || fail "read-only: left: $(ls "$E2E_DIR")"
note "read-only and hand-edited: read and used, changes refused, the VirtualStore copy told"

# 8b. -user= for bob, whose own section holds hidden=true: that value is told (the VirtualStore
# copy is not: it is no concern of the switch), the switch runs with the rest of his settings,
# and the program ends with 2.
sorvella_start -user=bob
box=$(wait_window "无法读取设置" 30) || fail "-user= unusable value: no box"
text=$(wine "$STANDIN_DIR/accreader.exe" "无法读取设置" 2>/dev/null | tr -d '\r')
printf '%s' "$text" | grep -q '第 4 行的 hidden 值无法使用' || fail "-user= unusable value: the box says $text"
printf '%s' "$text" | grep -q 'VirtualStore' && fail "-user= unusable value: the copy was told: $text"
press_key "$box" Return
code=$(wait_exit 30)
[ "$code" = 2 ] || fail "-user= unusable value: exit code $code, not 2"
cmp -s "$PORTABLE_INI" "$E2E_DIR/ini.readonly" || fail "-user= unusable value: the file changed"
note "-user= with an unusable value in the account's section: told, ends with 2"

note "ok"
