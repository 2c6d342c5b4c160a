#!/usr/bin/env bash
# The window at 100 %, 125 % and 150 % display scale (LogPixels 96, 120, 144): its size, its
# caption strip, its texts and its message box grow in proportion; controls are where their
# 96-DPI places put them, times the scale. The 150 % screenshot is kept next to the build (the
# README's, with the accounts' pictures, is avatar_test's).
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"

# The system's DPI is read as each process starts: a new one for the whole prefix.
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        fail "reg add LogPixels"
    wineserver -k >/dev/null 2>&1
    wineserver -w
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1
}
# A 96-DPI length at the current scale: halves round up, as every edge does.
S() { echo $((($1 * DPI * 2 + 96) / 192)); }

# ink_box FILE X Y W H COND: "top bottom left right" of the pixels in the screen rectangle for
# which COND holds (white: light text on the caption; ink: dark text on the page).
ink_box() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | tail -n +2 |
        sed -E 's/^([0-9]+),([0-9]+):[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4 \5/' |
        awk -v cond="$6" 'BEGIN { t = 1e9; b = -1; l = 1e9; r = -1 }
            { x = $1; y = $2; R = $3; G = $4; B = $5
              if ((cond == "white" && R > 200 && G > 200 && B > 200) || (cond == "ink" && R < 128 && G < 128 && B < 128)) {
                  if (y < t) t = y; if (y > b) b = y; if (x < l) l = x; if (x > r) r = x } }
            END { print t, b, l, r }'
}
# near GOT WANT TOLERANCE
near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }

declare -A TITLE_H NICK_H NICK_W BOX_W BOX_H
for DPI in 96 120 144; do
    set_dpi $DPI
    sorvella_start
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$DPI: main window did not appear"
    window_geometry "$win"
    [ "$WW" = "$(S 272)" ] && [ "$WH" = "$(S 215)" ] || fail "$DPI: window is ${WW}x${WH}, not $(S 272)x$(S 215)"
    xdotool mousemove 5 5
    sleep 1
    shot="$E2E_DIR/window-$DPI.png"
    screenshot "$shot"
    px() { pixel "$shot" $((WX + $1)) $((WY + $2)); }

    # The caption strip down to its scaled height, the page below it.
    caption=$(px "$(S 150)" "$(S 18)")
    [ "$caption" != FEFEFF ] || fail "$DPI: no caption strip"
    [ "$(px "$(S 150)" $(($(S 36) - 1)))" = "$caption" ] || fail "$DPI: caption ends above row $(($(S 36) - 1))"
    [ "$(px "$(S 150)" "$(S 36)")" = FEFEFF ] || fail "$DPI: caption reaches row $(S 36)"
    # Each control's box: a border on its scaled edges, the page just outside.
    for box in "30 40 180 20 picker" "28 130 80 40 Launch" "122 130 40 40 New" "172 130 40 40 About"; do
        set -- $box
        left=$(S $1) top=$(S $2) right=$(S $(($1 + $3))) bottom=$(S $(($2 + $4)))
        mid=$(((left + right) / 2))
        [ "$(px $mid $top)" != FEFEFF ] || fail "$DPI $5: no top edge at y=$top"
        [ "$(px $mid $((bottom - 1)))" != FEFEFF ] || fail "$DPI $5: no bottom edge at y=$((bottom - 1))"
        # (Smoothed outlines bleed half a pixel, as at 96 DPI.)
        [ "$(px $mid $((top - 2)))" = FEFEFF ] || fail "$DPI $5: something above y=$top"
        [ "$(px $mid $((bottom + 1)))" = FEFEFF ] || fail "$DPI $5: something below y=$((bottom - 1))"
        [ "$(px $((left - 2)) $(((top + bottom) / 2)))" = FEFEFF ] || fail "$DPI $5: something left of x=$left"
        [ "$(px $((right + 1)) $(((top + bottom) / 2)))" = FEFEFF ] || fail "$DPI $5: something right of x=$((right - 1))"
    done
    # Texts: the title (white on the caption) and the nickname label's caption (black).
    read -r t b l r <<<"$(ink_box "$shot" $((WX + $(S 8))) "$WY" "$(S 150)" "$(S 36)" white)"
    [ "$b" -ge 0 ] || fail "$DPI: no title text"
    TITLE_H[$DPI]=$((b - t + 1))
    read -r t b l r <<<"$(ink_box "$shot" $((WX + $(S 30))) $((WY + $(S 70))) "$(S 200)" "$(S 20)" ink)"
    [ "$b" -ge 0 ] || fail "$DPI: no nickname label text"
    NICK_H[$DPI]=$((b - t + 1)) NICK_W[$DPI]=$((r - l + 1))
    # The green Launch icon, the frame drawn for this size, on the button's left half.
    read -r t b l r <<<"$(convert "$shot" -crop "$(S 40)x$(S 40)+$((WX + $(S 28)))+$((WY + $(S 130)))" +repage \
        -fx 'g > r + 0.25 && g > b + 0.25 ? 1 : 0' -threshold 50% -depth 8 txt:- | tail -n +2 |
        awk -F'[,: ]+' '/#FFFFFF/ { if (!n++) { t = $2; b = $2; l = $1; r = $1 }
            if ($2 < t) t = $2; if ($2 > b) b = $2; if ($1 < l) l = $1; if ($1 > r) r = $1 }
            END { if (n) print t, b, l, r; else print -1, -2, -1, -2 }')"
    icon_h=$((b - t + 1))
    frame=$(S 16)
    [ "$icon_h" -ge $((frame * 10 / 16 - 1)) ] && [ "$icon_h" -le $((frame * 13 / 16 + 1)) ] ||
        fail "$DPI: Launch icon is $icon_h pixels high, not the triangle of a $frame-pixel frame"
    note "$DPI: window ${WW}x${WH}, title ${TITLE_H[$DPI]} px, label ${NICK_W[$DPI]}x${NICK_H[$DPI]} px, icon $icon_h px"
    [ "$DPI" = 144 ] && convert "$shot" -crop $((WW + 60))x$((WH + 60))+$((WX - 30))+$((WY - 30)) +repage \
        "$SORVELLA_BUILD/main-window-150-plain.png"
    close_window "$win"
    [ "$(wait_exit 20)" = 0 ] || fail "$DPI: exit code"

    # A message box owned by the main window, at the same scale: no Steam directory.
    wine reg delete "$STEAM_KEY" /v SteamPath /f >/dev/null 2>&1
    sorvella_start
    box=$(wait_window "失败" 30) || fail "$DPI: no box titled 失败 (no Steam directory)"
    sleep 0.5
    window_geometry "$box"
    BOX_W[$DPI]=$WW BOX_H[$DPI]=$WH
    boxshot="$E2E_DIR/box-$DPI.png"
    screenshot "$boxshot"
    [ "$(pixel "$boxshot" $((WX + 10)) $((WY + $(S 36) - 1)))" = "$caption" ] || fail "$DPI: box caption too low"
    [ "$(pixel "$boxshot" $((WX + 10)) $((WY + $(S 36))))" != "$caption" ] || fail "$DPI: box caption too high"
    [ "$DPI" = 144 ] && convert "$boxshot" -crop $((WW + 60))x$((WH + 60))+$((WX - 30))+$((WY - 30)) +repage \
        "$SORVELLA_BUILD/message-box-150.png"
    note "$DPI: message box ${WW}x${WH}"
    close_window "$box"
    [ "$(wait_exit 20)" = 1 ] || fail "$DPI: exit code after the box (no Steam folder: 1)"
    reg_set SteamPath REG_SZ "$STEAM_DIR_WIN"
done

# In proportion to 96 DPI: sizes to within the rounding of the measured text, texts to within
# the hinting of a glyph outline at another size.
for DPI in 120 144; do
    for what in BOX_W BOX_H; do
        declare -n sizes=$what
        want=$((sizes[96] * DPI / 96))
        near "${sizes[$DPI]}" "$want" 4 || fail "$DPI: message box $what ${sizes[$DPI]}, expected about $want"
    done
    for what in TITLE_H NICK_H NICK_W; do
        declare -n sizes=$what
        want=$((sizes[96] * DPI / 96))
        near "${sizes[$DPI]}" "$want" $((want / 8 + 1)) || fail "$DPI: $what ${sizes[$DPI]}, expected about $want"
    done
done
note "ok"
