#!/usr/bin/env bash
# A note never hides whose account it is: the signed-in account with a note shows its name first
# in the field, the note after it and the mark whole at the end; with a long name the name keeps
# the room and the note goes; nothing is drawn outside the field. A screen reader reads the name
# as the value and "note · mark" as the description. In the dark palette the account menu and the
# Note box are dark, and the menu's access key ("&Note…") still opens the box. The README's
# screenshots of the main window are taken here (main-window.png at 96 DPI, main-window-150.png at
# 144), and of the open list (e2e-shots/note-list.png).
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create >/dev/null
MAIN_TITLE="Sorvella V1.4"
PAGE=FEFEFF
PERSONALIZE='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
SHOTS="$SORVELLA_BUILD/e2e-shots"
mkdir -p "$SHOTS"
FROST=76561198087654321 LIN=76561198012345678
FROSTBYTE_ID=127388593
mkdir -p "$STEAM_DIR_UNIX/config/avatarcache"
cp "$SORVELLA_SOURCE"/tests/fixtures/demo/avatarcache/*.png "$STEAM_DIR_UNIX/config/avatarcache/"
APPDATA_UNIX=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$APPDATA_UNIX" ] || fail "no APPDATA folder: '$APPDATA_UNIX'"
mkdir -p "$APPDATA_UNIX/Sorvella"
# accounts NAME NOTE: the demo accounts, frostbyte_cn named NAME with NOTE, lin_xiaoyu's note 小号.
accounts() {
    NAME=$1
    sed "s/\"frostbyte_cn\"/\"$NAME\"/" "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf" \
        >"$STEAM_DIR_UNIX/config/loginusers.vdf"
    printf '[%s]\r\nnote=%s\r\n[%s]\r\nnote=小号\r\n' "$FROST" "$2" "$LIN" >"$APPDATA_UNIX/Sorvella/Sorvella.ini"
    NOTE=$2
}

DPI=96
S() { echo $((($1 * DPI * 2 + 96) / 192)); }
luma() { local h=$1; echo $(((16#${h:0:2} * 3 + 16#${h:2:2} * 6 + 16#${h:4:2}) / 10)); }
# dark_in FILE X Y W H: how many pixels of the area are darker than mid grey.
dark_in() {
    convert "$1" -crop "$4x$5+$2+$3" -depth 8 txt:- | tail -n +2 |
        sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
        awk '{ if ($1 * 3 + $2 * 6 + $3 < 1280) n++ } END { print n + 0 }'
}
active_set() { # NAME DWORD
    wine reg add 'HKCU\Software\Valve\Steam\ActiveProcess' /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1 ||
        fail "reg add ActiveProcess $1"
}
# The client runs with the long-named account signed in.
sign_in() {
    start_standin
    local pid
    pid=$(standin_log | grep -oE '^pid=[0-9]+' | tail -n1 | cut -d= -f2)
    [ -n "$pid" ] || fail "no pid in the stand-in's log"
    active_set ActiveUser $FROSTBYTE_ID
    active_set pid "$pid"
}
start_main() { # LABEL LOCALE
    LANG=$2 LC_ALL=$2 sorvella_start
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$1: no main window"
    xdotool mousemove 5 5
    sleep 1.2
    window_geometry "$win"
}
close_main() { # LABEL
    close_window "$win"
    [ "$(wait_exit 20)" = 0 ] || fail "$1: exit code"
}
field() { wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' | awk -F'\t' '$1 == 1 { print $4 "\t" $8 }'; }

# check_field LABEL MARK: the reader's value and description; the name's ink in the field's left
# part (not "f…"); the page untouched left of and below the field.
check_field() {
    local got shot=$E2E_DIR/field.png
    got=$(field)
    [ "$got" = "$NAME	$NOTE · $2" ] || fail "$1: the field reads '$got'"
    screenshot "$shot"
    local ink
    ink=$(dark_in "$shot" $((WX + $(S 36))) $((WY + $(S 42))) "$(S 90)" "$(S 16)")
    [ "$ink" -gt $((DPI / 2)) ] || fail "$1: only $ink dark pixels where the name begins"
    for x in 2 6 12 20; do
        [ "$(pixel "$shot" $((WX + $(S 30) - x)) $((WY + $(S 50))))" = $PAGE ] ||
            fail "$1: something drawn $x px left of the field"
    done
    note "$1: '$got', the name's ink $ink pixels"
}

# 0. English, dark, before any client runs (a stand-in started earlier keeps the window from the
# foreground under Wine, and with it the keyboard): the menu and the Note box in the palette.
accounts frostbyte_snowfield_cn "Main account"
wine reg add "$PERSONALIZE" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
    fail "reg add AppsUseLightTheme 0"
start_main "English, dark" en_US.UTF-8
screenshot "$E2E_DIR/dark.png"
convert "$E2E_DIR/dark.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$SHOTS/note-english-dark.png"
press_key "$win" shift+F10
sleep 1
screenshot "$E2E_DIR/menu.png"
convert "$E2E_DIR/menu.png" -crop $((WW + 200))x$((WH + 300))+$((WX - 20))+$((WY - 20)) +repage \
    "$SHOTS/menu-dark.png"
# The menu opens at the field's bottom-left corner and reaches below the window: its check
# column there, where the desktop would be without it.
at=$(pixel "$E2E_DIR/menu.png" $((WX + $(S 30) + 6)) $((WY + WH + 20)))
[ "$(luma "$at")" -lt 80 ] || fail "dark: the account menu is light ($at)"
xdotool key --window "$win" n 2>/dev/null
box=$(wait_window "Note" 20) || fail "dark: the menu's N did not open the Note box"
sleep 0.7
window_geometry "$box"
screenshot "$E2E_DIR/box.png"
convert "$E2E_DIR/box.png" -crop $((WW + 20))x$((WH + 40))+$((WX - 10))+$((WY - 30)) +repage \
    "$SHOTS/note-box-dark.png"
at=$(pixel "$E2E_DIR/box.png" $((WX + 6)) $((WY + WH - 6)))
[ "$(luma "$at")" -lt 80 ] || fail "dark: the Note box is light ($at)"
xdotool key --window "$box" Escape
for i in $(seq 50); do window_visible "Note" || break; sleep 0.1; done
window_visible "Note" && fail "dark: the Note box stayed open"
close_main "English, dark"
wine reg add "$PERSONALIZE" /v AppsUseLightTheme /t REG_DWORD /d 1 /f >/dev/null 2>&1 ||
    fail "reg add AppsUseLightTheme 1"
note "dark: the menu and the Note box are dark; N on the menu opened the box"

# 1. Chinese at 96 DPI, light: the README's main screenshot, and the open list.
accounts frostbyte_cn 主号
sign_in
start_main "96" zh_CN.UTF-8
check_field "96" 已登录
convert "$E2E_DIR/field.png" -crop $((WW + 40))x$((WH + 40))+$((WX - 20))+$((WY - 20)) +repage \
    "$SORVELLA_BUILD/main-window.png"
press_key "$win" F4
sleep 0.8
screenshot "$E2E_DIR/list.png"
convert "$E2E_DIR/list.png" -crop $((WW + 40))x$((WH + 140))+$((WX - 20))+$((WY - 20)) +repage \
    "$SHOTS/note-list.png"
# lin_xiaoyu's row (the first) shows its note after its name.
read -r grey < <(convert "$E2E_DIR/list.png" -crop "$(S 80)x$(S 20)+$((WX + $(S 120)))+$((WY + $(S 63)))" -depth 8 txt:- |
    tail -n +2 | sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
    awk '$1 == $2 && $2 == $3 && $1 < 200 { n++ } END { print n + 0 }')
[ "$grey" -gt 10 ] || fail "96: no grey note in lin_xiaoyu's row"
# The highlighted row starts with the name, after the picture.
ink=$(dark_in "$E2E_DIR/list.png" $((WX + $(S 56))) $((WY + $(S 62))) "$(S 80)" "$(S 200)")
[ "$ink" -gt 100 ] || fail "96: the open list shows no names ($ink dark pixels)"
press_key "$win" Escape
sleep 0.3
close_main "96"

# 2. English with a long name, light: the name keeps its room, the note goes.
accounts frostbyte_snowfield_cn "Main account"
start_main "English" en_US.UTF-8
check_field "English" "Signed in"
convert "$E2E_DIR/field.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$SHOTS/note-english-light.png"
close_main "English"
# 3. Chinese at 144 DPI: the README's 150 % screenshot.
accounts frostbyte_cn 主号
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 || fail "reg add LogPixels"
wineserver -k >/dev/null 2>&1
wineserver -w
wineserver -p
wine cmd /c exit >/dev/null 2>&1
DPI=144
sign_in
start_main "144" zh_CN.UTF-8
check_field "144" 已登录
convert "$E2E_DIR/field.png" -crop $((WW + 60))x$((WH + 60))+$((WX - 30))+$((WY - 30)) +repage \
    "$SORVELLA_BUILD/main-window-150.png"
close_main "144"
note "ok"
