#!/usr/bin/env bash
# Who is signed in, as a screen reader reads it from another process: with ActiveProcess naming
# the shown account (frostbyte_cn) and a running stand-in steam.exe, the account field is
# described as "已登录". ActiveUser 0 takes the mark away while the window stays open, naming the
# account again brings it back, and the client's end (terminated: the registry stays as it was)
# takes it away too. Then typing the first letters of a name selects that account.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
ACTIVE_KEY='HKCU\Software\Valve\Steam\ActiveProcess'
# frostbyte_cn's key 76561198087654321, less 76561197960265728.
FROSTBYTE_ID=127388593
# The stand-in does not publish ActiveProcess itself here: the test writes it.
active_set() { # NAME DWORD
    local out i
    for i in 1 2 3; do
        out=$(wine reg add "$ACTIVE_KEY" /v "$1" /t REG_DWORD /d "$2" /f 2>&1) && return 0
        note "reg add $1: try $i: $(printf '%s' "$out" | tr -d '\r' | tail -n1)" >&2
        sleep 0.5
    done
    fail "reg add $ACTIVE_KEY $1"
}

start_standin
client_pid=$(standin_log | grep -oE '^pid=[0-9]+' | tail -n1 | cut -d= -f2)
[ -n "$client_pid" ] || fail "no pid in the stand-in's log"
active_set ActiveUser $FROSTBYTE_ID
active_set pid "$client_pid"

sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "no main window"
xdotool mousemove 5 5
sleep 0.7

# The field (child 1) as read: "value<TAB>description".
field() {
    wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' |
        awk -F'\t' '$1 == 1 { print $4 "\t" $8 }'
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# mark_follows WANT LABEL: a reading that begins within 2 s of the change shows WANT.
mark_follows() {
    local start got=""
    start=$(now_ms)
    while [ $(($(now_ms) - start)) -le 2000 ]; do
        got=$(field | cut -f2)
        if [ "$got" = "$1" ]; then
            note "$2: '$1' read $(($(now_ms) - start)) ms after the change"
            return 0
        fi
    done
    fail "$2: the field's description is still '$got' 2 s after the change, not '$1'"
}

got=$(field)
[ "$got" = "frostbyte_cn	已登录" ] || fail "at start the field reads '$got', not frostbyte_cn described 已登录"
note "at start: frostbyte_cn, 已登录"
window_geometry "$win"
screenshot "$E2E_DIR/marked.png"
convert "$E2E_DIR/marked.png" -crop $((WW + 40))x$((WH + 40))+$((WX - 20))+$((WY - 20)) +repage \
    "$SORVELLA_BUILD/signed-in.png"
# The mark is grey ink (0x767676, lighter where smoothed) right in the field before its arrow,
# none of it black: "count darkest" of the neutral pixels there.
read -r grey darkest < <(convert "$E2E_DIR/marked.png" -crop "56x16+$((WX + 132))+$((WY + 42))" -depth 8 txt:- |
    tail -n +2 | sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
    awk 'BEGIN { n = 0; d = 255 } $1 == $2 && $2 == $3 && $1 < 224 { n++; if ($1 < d) d = $1 } END { print n, d }')
[ "$grey" -gt 30 ] && [ "$darkest" -ge 96 ] ||
    fail "the mark at the field's right end: $grey grey pixels, the darkest $darkest (want grey, not black)"
# The open list shows it at the end of the account's row.
press_key "$win" F4
sleep 0.7
screenshot "$E2E_DIR/open.png"
convert "$E2E_DIR/open.png" -crop $((WW + 40))x$((WH + 120))+$((WX - 20))+$((WY - 20)) +repage \
    "$SORVELLA_BUILD/signed-in-list.png"
press_key "$win" Escape
sleep 0.3

active_set ActiveUser 0
mark_follows "" "ActiveUser 0"
active_set ActiveUser $FROSTBYTE_ID
mark_follows "已登录" "ActiveUser names frostbyte_cn again"
wine taskkill /f /pid "$client_pid" >/dev/null 2>&1
mark_follows "" "the client terminated"
is_running || fail "Sorvella ended"

# Typing: "zh" selects zhang_wei_88; after a pause "li" lin_xiaoyu; "f" frostbyte_cn.
typed_selects() { # KEYS ACCOUNT
    sleep 1.2
    xdotool key --window "$win" --delay 80 $1
    sleep 0.5
    got=$(field | cut -f1)
    [ "$got" = "$2" ] || fail "typing '$1' selected '$got', not $2"
    note "typing '$1' selects $2"
}
typed_selects "z h" zhang_wei_88
typed_selects "l i" lin_xiaoyu
typed_selects "f" frostbyte_cn
# The details followed the selection as for the arrow keys.
nick=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' | awk -F'\t' '$1 == 2 { print $3 }')
[ "$nick" = "用户昵称: 寒霜Frost" ] || fail "the details read '$nick' after typing f"

close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "close: exit code"
note "ok"
