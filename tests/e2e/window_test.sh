#!/usr/bin/env bash
# The main window as a user sees it, checked by its pixels: size and place, the shadow outside
# the window, the caption strip with its white title, the page colour, the six controls where
# they belong, the icon on Launch. Then the close button ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"

sorvella_start
win=$(wait_window "Sorvella V1.4" 30) || fail "main window did not appear"
window_geometry "$win"
[ "$WW" = 272 ] && [ "$WH" = 215 ] || fail "window is ${WW}x${WH}, not 272x215"
# Centred on the screen (Xvfb has no taskbar, so the work area is the whole screen).
[ "$WX" = $(((1024 - 272) / 2)) ] && [ "$WY" = $(((768 - 215) / 2)) ] || fail "window at $WX,$WY, not centred"

# The pointer away from the window, so nothing is drawn hot; then let the paint settle.
xdotool mousemove 5 5
sleep 1
shot="$E2E_DIR/window.png"
screenshot "$shot"
# Kept next to the build for a look by eye (the README's, with the accounts' pictures, is
# avatar_test's).
convert "$shot" -crop $((WW + 40))x$((WH + 40))+$((WX - 20))+$((WY - 20)) +repage "$SORVELLA_BUILD/main-window-plain.png"

px() { pixel "$shot" $((WX + $1)) $((WY + $2)); }
expect_px() {  # x y RRGGBB what (window coordinates)
    local got
    got=$(px "$1" "$2")
    [ "$got" = "$3" ] || fail "$4: pixel $1,$2 is $got, expected $3"
}
# count_px x y w h AWK-CONDITION: pixels of a window rectangle for which the condition on r g b
# (0-255) holds.
count_px() {
    convert "$shot" -crop "$3x$4+$((WX + $1))+$((WY + $2))" -depth 8 txt:- | tail -n +2 |
        sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
        awk -v cond="$5" 'BEGIN { n = 0 }
            { r = $1 + 0; g = $2 + 0; b = $3 + 0
            if ((cond == "white" && r > 224 && g > 224 && b > 224) ||
                  (cond == "ink" && r < 128 && g < 128 && b < 128) ||
                  (cond == "green" && g > r + 60 && g > b + 60)) n++ }
            END { print n }'
}
luma() { local h=$1; echo $(((16#${h:0:2} * 3 + 16#${h:2:2} * 6 + 16#${h:4:2}) / 10)); }

# Page background: COLORREF 0xFFFEFE is red FE, green FE, blue FF.
for at in "250 100" "240 195" "5 120" "136 205" "220 60"; do
    expect_px $at FEFEFF "page background"
done

# Caption strip: 36 pixels high (rows 0-35), the page from row 36 on.
caption=$(px 150 18)
[ "$caption" != FEFEFF ] || fail "no caption strip"
expect_px 150 1 "$caption" "caption top"
expect_px 150 35 "$caption" "caption bottom row"
expect_px 150 36 FEFEFF "row under the caption"
[ "$(luma "$caption")" -lt 160 ] || fail "caption $caption too light for white text"
# The title in white, at the strip's left.
white=$(count_px 8 6 110 24 white)
[ "$white" -gt 40 ] || fail "white title text: only $white white pixels in the caption"
# Close (33x26) and minimise (28x26) glyphs: white strokes in their boxes, none beside them.
[ "$(count_px 239 0 33 26 white)" -gt 5 ] || fail "no close glyph"
[ "$(count_px 211 0 28 26 white)" -gt 3 ] || fail "no minimise glyph"
[ "$(count_px 180 0 30 26 white)" = 0 ] || fail "something white left of the minimise button"

# The shadow: outside the 272x215 box, darker near the window, gone a little further out.
far_below=$(pixel "$shot" $((WX + 136)) $((WY + WH + 40)))
far_left=$(pixel "$shot" $((WX - 40)) $((WY + 100)))
for at in "136 $((WH + 1))" "136 $((WH + 3))" "-2 100" "$((WW + 1)) 100"; do
    set -- $at
    got=$(px "$1" "$2")
    [ "$(luma "$got")" -lt "$(luma "$far_below")" ] || fail "no shadow at $1,$2 ($got, desktop $far_below)"
done
[ "$(px 136 $((WH + 16)))" = "$far_below" ] || fail "shadow reaches too far below"
[ "$(px -16 100)" = "$far_left" ] || fail "shadow reaches too far left"

# Controls where the table puts them: a border on each box edge, page colour just outside.
for box in "30 40 180 20 picker" "28 130 80 40 Launch" "122 130 40 40 New" "172 130 40 40 About"; do
    set -- $box
    mid=$(($1 + $3 / 2))
    [ "$(px $mid $2)" != FEFEFF ] || fail "$5: no top edge at y=$2"
    [ "$(px $mid $(($2 + $4 - 1)))" != FEFEFF ] || fail "$5: no bottom edge at y=$(($2 + $4 - 1))"
    expect_px $mid $(($2 - 2)) FEFEFF "$5: above the box"
    expect_px $mid $(($2 + $4 + 1)) FEFEFF "$5: below the box"
    expect_px $(($1 - 2)) $(($2 + $4 / 2)) FEFEFF "$5: left of the box"
    expect_px $(($1 + $3 + 1)) $(($2 + $4 / 2)) FEFEFF "$5: right of the box"
    [ "$(count_px $(($1 + 2)) $(($2 + 2)) $(($3 - 4)) $(($4 - 4)) ink)" -gt 10 ] || fail "$5: no text in it"
done
# Labels: black text inside their rectangles, left-aligned from x=30.
[ "$(count_px 30 70 60 20 ink)" -gt 30 ] || fail "nickname label text missing"
[ "$(count_px 30 100 60 20 ink)" -gt 30 ] || fail "last sign-in label text missing"
[ "$(count_px 10 70 18 50 ink)" = 0 ] || fail "label text left of x=30"
# The green Launch icon on the left half of its button, none on the others.
[ "$(count_px 30 132 40 36 green)" -gt 20 ] || fail "no icon on the Launch button"
[ "$(count_px 122 130 90 40 green)" = 0 ] || fail "icon on the wrong button"

# The close button ends the program, exit code 0.
click_at "$win" 255 13
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "exit code after the close button: $code"
note "ok"
