#!/usr/bin/env bash
# The New button: the input box "输入Steam帐号" asks for a name. "取消" changes nothing and leaves
# the window; "新建" with an empty field does nothing; a typed name (with a line break typed
# into it) is switched to: the client starts, the program ends.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
reg_set AutoLoginUser REG_SZ before
MAIN_TITLE="Sorvella V1.4"
BOX_TITLE="输入Steam帐号"
SHOTS="$E2E_DIR/shots"
mkdir -p "$SHOTS"

# Window-relative places in the box: the field sits at 52,85 (80 high); the two command links
# follow beneath it, "新建" first.
FIELD_X=120 FIELD_Y=110
NEW_X=200 NEW_Y=195
CANCEL_X=200 CANCEL_Y=250

open_box() { # MAIN_WIN: clicks New, prints the box's window id
    click_at "$1" 142 150
    local box
    box=$(wait_window "$BOX_TITLE" 30) || fail "no box titled $BOX_TITLE"
    sleep 0.7
    echo "$box"
}
type_into_field() { # BOX TEXT...
    local box=$1
    shift
    click_at "$box" $FIELD_X $FIELD_Y
    sleep 0.2
    local part first=1
    for part in "$@"; do
        [ $first = 1 ] || xdotool key Return
        xdotool type --delay 30 "$part"
        first=0
    done
    sleep 0.3
}
box_closed() { # BOX
    local i
    for i in $(seq 50); do
        window_visible "$BOX_TITLE" || return 0
        sleep 0.1
    done
    return 1
}

# The box closed with nothing done: Sorvella still runs, nothing written, no client started.
box_closed_and_nothing_changed() { # LABEL (uses $box)
    box_closed "$box" || fail "$1: the box is still open"
    sleep 1
    is_running || fail "$1: Sorvella ended"
    [ "$(reg_get AutoLoginUser)" = before ] || fail "$1: AutoLoginUser is '$(reg_get AutoLoginUser)'"
    [ "$(count_processes steam.exe)" = 0 ] || fail "$1: a client was started"
    note "$1: nothing changed"
}

sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "no main window"
sleep 0.5

# 1. "取消" after typing: nothing happens, the window stays.
box=$(open_box "$win")
type_into_field "$box" carol
screenshot "$SHOTS/typed-carol.png"
click_at "$box" $CANCEL_X $CANCEL_Y
box_closed_and_nothing_changed "取消"

# 2. "新建" with an empty field: nothing happens.
box=$(open_box "$win")
click_at "$box" $NEW_X $NEW_Y
box_closed_and_nothing_changed "empty 新建"

# 3. A name typed over two lines, then "新建": the switch runs with the line break removed.
box=$(open_box "$win")
type_into_field "$box" alice bob
screenshot "$SHOTS/typed-alice-bob.png"
click_at "$box" $NEW_X $NEW_Y
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "新建: exit code $code"
[ "$(reg_get AutoLoginUser)" = alicebob ] || fail "新建: AutoLoginUser is '$(reg_get AutoLoginUser)'"
[ "$(reg_get RememberPassword)" = 0x1 ] || fail "新建: RememberPassword is '$(reg_get RememberPassword)'"
[ "$(count_processes steam.exe)" = 1 ] || fail "新建: no client runs"
for i in $(seq 100); do
    standin_log | grep -q '^pid=' && break
    sleep 0.05
done
[ "$(standin_log | grep '^cmdline=')" = 'cmdline="C:\Steam\steam.exe" ' ] ||
    fail "新建: client command line $(standin_log | grep '^cmdline=')"
note "新建: switched to alicebob"
if [ -n "${E2E_SHOTS:-}" ]; then mkdir -p "$E2E_SHOTS" && cp "$SHOTS"/*.png "$E2E_SHOTS"/; fi
note "ok"
