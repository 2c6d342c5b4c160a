#!/usr/bin/env bash
# The account directory at start-up: no Steam directory (a box, then the end), a file that does
# not parse (a box, then the window with an empty picker), and the demo accounts (listed, the
# most recent one preselected with its details).
source "$(dirname "$0")/lib.sh"
e2e_setup

SHOTS="$E2E_DIR/shots"
mkdir -p "$SHOTS"
MAIN_TITLE="Sorvella V1.4"

# How many colours a window-relative rectangle of a fresh screenshot holds: 1 or 2 for an empty
# field, many once text is drawn in it.
colours_in() { # WIN FILE X Y W H
    window_geometry "$1"
    screenshot "$2"
    convert "$2" -crop "$5x$6+$((WX + $3))+$((WY + $4))" +repage -format %k info:
}

# Waits for the "失败" box while the main window stays hidden, closes it, and gives its
# screenshot as $SHOTS/$1.png.
expect_failure_box() {
    local box
    box=$(wait_window "失败" 30) || fail "$1: no box titled 失败"
    window_visible "$MAIN_TITLE" && fail "$1: the main window is shown before the box is closed"
    sleep 0.5
    screenshot "$SHOTS/$1.png"
    close_window "$box"
}

# 1. No SteamPath at all, then one stored as a number: the box, then exit code 1 and no window.
for case in missing number; do
    reg_delete SteamPath
    [ "$case" = number ] && reg_set SteamPath REG_DWORD 1
    sorvella_start
    expect_failure_box "no-steampath-$case"
    code=$(wait_exit 20)
    [ "$code" = 1 ] || fail "no SteamPath ($case): exit code $code"
    window_visible "$MAIN_TITLE" && fail "no SteamPath ($case): a main window is left"
    note "no SteamPath ($case): box, then exit 1"
done

# 2. A file with CRLF line ends does not parse: the box, then the window with an empty picker.
steam_dir_create
sed 's/$/\r/' "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf" >"$STEAM_DIR_UNIX/config/loginusers.vdf"
sorvella_start
expect_failure_box unparseable
win=$(wait_window "$MAIN_TITLE" 30) || fail "unparseable: no main window after the box"
sleep 1
empty_field=$(colours_in "$win" "$SHOTS/unparseable-window.png" 34 42 150 16)
empty_nickname=$(colours_in "$win" "$SHOTS/unparseable-window.png" 110 72 110 16)
[ "$empty_field" -le 3 ] || fail "unparseable: the picker's field is not empty ($empty_field colours)"
[ "$empty_nickname" -le 3 ] || fail "unparseable: the nickname label shows more than its caption"
is_running || fail "unparseable: Sorvella ended"
close_window "$win"
# The box was the run's last word: no switch followed it.
code=$(wait_exit 20)
[ "$code" = 1 ] || fail "unparseable: exit code $code"
note "unparseable file: box, then the window with an empty picker"

# 3. The demo accounts: no box; the most recent account (frostbyte_cn) preselected, its
# persona name and date shown.
cp "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf" "$STEAM_DIR_UNIX/config/loginusers.vdf"
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "demo: no main window"
window_visible "失败" && fail "demo: a failure box is shown"
sleep 1
field=$(colours_in "$win" "$SHOTS/demo.png" 34 42 150 16)
nickname=$(colours_in "$win" "$SHOTS/demo.png" 110 72 110 16)
date=$(colours_in "$win" "$SHOTS/demo.png" 110 102 80 16)
[ "$field" -gt 3 ] || fail "demo: nothing preselected in the picker"
[ "$nickname" -gt 3 ] || fail "demo: no persona name beside the caption"
[ "$date" -gt 3 ] || fail "demo: no date beside the caption"

# Picking another account shows its details; picking the first one again shows them as before.
# The drop-down list opens beneath the field with one 24-pixel row per listed account:
# lin_xiaoyu, frostbyte_cn, zhang_wei_88 (old_alt keeps no password).
pick_row() { # WIN ROW
    click_at "$1" 120 50
    sleep 0.7
    click_at "$1" 100 $((61 + 24 * $2 + 12))
    sleep 0.7
}
details_crop() { # WIN NAME: the field and both labels, as $SHOTS/NAME-details.png
    window_geometry "$1"
    screenshot "$SHOTS/$2.png"
    convert "$SHOTS/$2.png" -crop "210x80+$((WX + 30))+$((WY + 40))" +repage "$SHOTS/$2-details.png"
}
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
details_crop "$win" preselected
pick_row "$win" 0
details_crop "$win" picked-first
same_image "$SHOTS/preselected-details.png" "$SHOTS/picked-first-details.png" &&
    fail "demo: picking lin_xiaoyu did not change the details"
pick_row "$win" 1
details_crop "$win" picked-back
same_image "$SHOTS/preselected-details.png" "$SHOTS/picked-back-details.png" ||
    fail "demo: picking frostbyte_cn again does not show what was preselected"

close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "demo: exit code"
note "demo: preselected with details, picks update them (screenshots in $SHOTS)"
if [ -n "${E2E_SHOTS:-}" ]; then mkdir -p "$E2E_SHOTS" && cp "$SHOTS"/*.png "$E2E_SHOTS"/; fi
note "ok"
