#!/usr/bin/env bash
# The main window without a mouse: Enter switches to the preselected account (frostbyte_cn),
# Down then Enter to the next one (zhang_wei_88), full-width "ｌｉ" then Enter to lin_xiaoyu;
# after a Tab the focus cue stands around Launch;
# Tab, Tab, Space opens New's box and Escape closes it with nothing changed. Then a second
# process reads the window as a screen reader does and presses Launch by its default action.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
BOX_TITLE="输入Steam帐号"
LAUNCH="28 130 80 40"

start_main() { # LABEL
    reg_set AutoLoginUser REG_SZ before
    # A switch marks its account in loginusers.vdf: each start begins from the demo's own marks.
    cp "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf" "$STEAM_DIR_UNIX/config/loginusers.vdf"
    sorvella_start
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$1: no main window"
    # The pointer away from the window, so nothing is drawn hot; the first paint settles.
    xdotool mousemove 5 5
    sleep 0.7
}

switched_to() { # ACCOUNT LABEL
    local code
    code=$(wait_exit 30)
    [ "$code" = 0 ] || fail "$2: exit code $code"
    local user remember
    user=$(reg_get AutoLoginUser)
    remember=$(reg_get RememberPassword)
    [ "$user" = "$1" ] || fail "$2: AutoLoginUser is '$user', not $1"
    [ "$remember" = 0x1 ] || fail "$2: RememberPassword is '$remember'"
    note "$2: switched to $1"
}

# 1. Enter: Launch is the default button.
start_main "Enter"
press_key "$win" Return
switched_to frostbyte_cn "Enter"

# 2. Down on the field picks the next account, Enter launches it.
start_main "Down, Enter"
press_key "$win" Down
sleep 0.3
press_key "$win" Return
switched_to zhang_wei_88 "Down, Enter"

# 2b. Typing with a Chinese input method in full-width mode: "ｌｉ" finds lin_xiaoyu as "li" does.
# The first character after xdotool maps a new key can be lost: a warm-up one that finds nothing,
# then a pause of more than a second, so the text starts afresh.
start_main "full-width typing"
xdotool type --window "$win" '＃'
sleep 1.3
xdotool type --window "$win" --delay 100 'ｌｉ'
sleep 0.5
press_key "$win" Return
switched_to lin_xiaoyu "full-width typing"

# 3. The focus cue: none at start, a ring around Launch after one Tab.
start_main "Tab"
window_geometry "$win"
shot="$E2E_DIR/start.png"
screenshot "$shot"
px() { pixel "$shot" $((WX + $1)) $((WY + $2)); }
# No ring around the focused field before the keyboard is used.
for at in "100 38" "100 37" "28 50" "212 50" "100 62"; do
    [ "$(px $at)" = FEFEFF ] || fail "a focus cue before any key, at $at: $(px $at)"
done
press_key "$win" Tab
sleep 0.7
shot="$E2E_DIR/tab.png"
screenshot "$shot"
# Kept next to the build for a look by eye.
convert "$shot" -crop $((WW + 40))x$((WH + 40))+$((WX - 20))+$((WY - 20)) +repage "$SORVELLA_BUILD/focus-cue.png"
luma() { local h=$1; echo $(((16#${h:0:2} * 3 + 16#${h:2:2} * 6 + 16#${h:4:2}) / 10)); }
set -- $LAUNCH
left=$1 top=$2 right=$(($1 + $3)) bottom=$(($2 + $4)) midx=$(($1 + $3 / 2)) midy=$(($2 + $4 / 2))
# The ring: two pixels wide, one pixel of page colour away from the button on all four sides
# (the button's own smoothed edge takes the first pixel past its right and bottom bounds).
for at in "$((left - 3)) $midy" "$((left - 2)) $midy" "$((right + 2)) $midy" "$((right + 3)) $midy" \
    "$midx $((top - 3))" "$midx $((top - 2))" "$midx $((bottom + 2))" "$midx $((bottom + 3))"; do
    got=$(px $at)
    [ "$(luma "$got")" -lt 64 ] || fail "no dark focus ring at $at: $got"
done
for at in "$((left - 1)) $midy" "$((right + 1)) $midy" "$midx $((top - 1))" "$midx $((bottom + 1))" \
    "$((left - 4)) $midy" "$((right + 4)) $midy"; do
    [ "$(px $at)" = FEFEFF ] || fail "the ring's gap or outside at $at is $(px $at)"
done
# Only Launch has it: none left around the field or on New.
[ "$(px 100 38)" = FEFEFF ] || fail "the field still has a ring"
[ "$(px 142 127)" = FEFEFF ] || fail "New has a ring"
note "Tab: focus ring around Launch"

# 4. Tab, Space: New's box; Escape closes it and nothing changes (the clients the switches above
# started keep running as they are).
clients() { proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}' | sort | tr '\n' ' '; }
clients_before=$(clients)
press_key "$win" Tab
press_key "$win" space
box=$(wait_window "$BOX_TITLE" 30) || fail "Tab, Tab, Space: no box titled $BOX_TITLE"
sleep 0.7
press_key "$box" Escape
for i in $(seq 50); do
    window_visible "$BOX_TITLE" || break
    sleep 0.1
done
window_visible "$BOX_TITLE" && fail "Escape left the box open"
sleep 1
is_running || fail "New, Escape: Sorvella ended"
[ "$(reg_get AutoLoginUser)" = before ] || fail "New, Escape: AutoLoginUser is '$(reg_get AutoLoginUser)'"
[ "$(clients)" = "$clients_before" ] || fail "New, Escape: clients were [$clients_before], now [$(clients)]"
note "Tab, Tab, Space, Escape: the box came and went, nothing changed"
# The box had no owner: without a window manager nothing hands the activation back to the main
# window, so the close button ends this run.
click_at "$win" 255 13
[ "$(wait_exit 20)" = 0 ] || fail "close: exit code"

# 5. A screen reader in another process: the tree, then Launch by its default action.
start_main "reader"
window_geometry "$win"
tree=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r')
note "the tree as read:"
printf '%s\n' "$tree" | sed 's/^/    /'
row() { printf '%s\n' "$tree" | awk -F'\t' -v id="$1" '$1 == id'; }
field_of() { row "$1" | cut -f"$2"; }
expect_child() { # ID ROLE NAME VALUE X Y W H ACTION
    local line=$(row "$1")
    [ -n "$line" ] || fail "reader: no child $1"
    [ "$(field_of $1 2)" = "$2" ] || fail "reader: child $1 has role $(field_of $1 2), not $2"
    [ "$(field_of $1 3)" = "$3" ] || fail "reader: child $1 is named '$(field_of $1 3)', not '$3'"
    [ "$(field_of $1 4)" = "$4" ] || fail "reader: child $1 has value '$(field_of $1 4)', not '$4'"
    [ "$(field_of $1 6)" = "$((WX + $5)),$((WY + $6)),$7,$8" ] ||
        fail "reader: child $1 is at $(field_of $1 6), not window+$5,$6 $7x$8"
    [ "$(field_of $1 7)" = "$9" ] || fail "reader: child $1 has default action '$(field_of $1 7)', not '$9'"
}
[ "$(field_of 0 2)" = client ] && [ "$(field_of 0 3)" = "$MAIN_TITLE" ] || fail "reader: the window is $(row 0)"
expect_child 1 combobox "账户" frostbyte_cn 30 40 180 20 "打开"
expect_child 2 statictext "用户昵称: 寒霜Frost" "" 30 70 200 20 ""
expect_child 3 statictext "上次登入: $(field_of 3 3 | sed 's/^上次登入: //')" "" 30 100 160 20 ""
[[ "$(field_of 3 3)" =~ ^上次登入:\ [0-9]+年[0-9]+月[0-9]+日$ ]] || fail "reader: last sign-in reads '$(field_of 3 3)'"
expect_child 4 pushbutton "启动" "" 28 130 80 40 "按下"
expect_child 5 pushbutton "新建" "" 122 130 40 40 "按下"
expect_child 6 pushbutton "关于" "" 172 130 40 40 "按下"
expect_child 7 pushbutton "最小化" "" 211 0 28 26 "按下"
expect_child 8 pushbutton "关闭" "" 239 0 33 26 "按下"
# Launch is the default button (STATE_SYSTEM_DEFAULT), the field has the focus.
(((16#$(field_of 4 5) & 0x100) != 0)) || fail "reader: Launch is not the default button ($(field_of 4 5))"
(((16#$(field_of 1 5) & 0x4) != 0)) || fail "reader: the field does not have the focus ($(field_of 1 5))"
pressed=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" press "启动" 2>/dev/null | tr -d '\r')
[ "$pressed" = "pressed 4 0x00000000" ] || fail "reader: pressing Launch answered '$pressed'"
switched_to frostbyte_cn "reader presses Launch"
note "ok"
