#!/usr/bin/env bash
# The accounts' pictures from Steam's avatar cache, as a user and a screen reader see them: the
# preselected account's avatar right of its details, 40 x 40 at 96 DPI and in proportion at 144;
# the open list with a picture before every name that has one; an account without a file, with a
# damaged file, with a file far too large or one claiming a huge image shows none and the window
# goes on working. (The README's screenshots of the main window come from note_layout_test.sh.)
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
PAGE=FEFEFF
# The demo accounts' keys (tests/fixtures/demo/loginusers.vdf).
LIN=76561198012345678 FROST=76561198087654321 ZHANG=76561198099988877
cache="$STEAM_DIR_UNIX/config/avatarcache"
mkdir -p "$cache"
cp "$SORVELLA_SOURCE"/tests/fixtures/demo/avatarcache/*.png "$cache/"
# zhang_wei_88 has no picture; lin_xiaoyu's is damaged half-way through its pixel data.
rm "$cache/$ZHANG.png"
size=$(stat -c %s "$cache/$LIN.png")
printf '\0\0\0\0\0\0\0\0' | dd of="$cache/$LIN.png" bs=1 seek=$((size / 2)) conv=notrunc status=none

DPI=96
S() { echo $((($1 * DPI * 2 + 96) / 192)); }
luma() { local h=$1; echo $(((16#${h:0:2} * 3 + 16#${h:2:2} * 6 + 16#${h:4:2}) / 10)); }

start_main() { # LABEL
    sorvella_start
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$1: no main window"
    xdotool mousemove 5 5
    sleep 1
    window_geometry "$win"
}
shoot() { # NAME: a screenshot, px reads it in window coordinates
    shot="$E2E_DIR/$1.png"
    screenshot "$shot"
}
px() { pixel "$shot" $((WX + $1)) $((WY + $2)); }

# count_in X Y W H COND: pixels of a window rectangle (in the last screenshot) for which COND
# holds: page (the page colour), light (luma > 180), dark (luma < 100), ink (dark grey text).
count_in() {
    convert "$shot" -crop "$3x$4+$((WX + $1))+$((WY + $2))" +repage -depth 8 txt:- | tail -n +2 |
        sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
        awk -v cond="$5" 'BEGIN { n = 0 }
            { r = $1 + 0; g = $2 + 0; b = $3 + 0; l = (r * 3 + g * 6 + b) / 10
              max = r; if (g > max) max = g; if (b > max) max = b
              min = r; if (g < min) min = g; if (b < min) min = b
              if ((cond == "page" && r == 254 && g == 254 && b == 255) || (cond == "light" && l > 180) ||
                  (cond == "dark" && l < 100) || (cond == "ink" && max < 110 && max - min < 24)) n++ }
            END { print n }'
}
# light_height X Y W H: rows of a window rectangle that hold light pixels, top to bottom.
light_height() {
    convert "$shot" -crop "$3x$4+$((WX + $1))+$((WY + $2))" +repage -depth 8 txt:- | tail -n +2 |
        sed -E 's/^[0-9]+,([0-9]+):[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/' |
        awk '{ if (($2 * 3 + $3 * 6 + $4) / 10 > 180) { if (t == "" || $1 < t) t = $1; if ($1 > b) b = $1 } }
             END { if (t == "") print 0; else print b - t + 1 }'
}

# check_picture LABEL: the picture box (222,92 40x40 at 96 DPI, scaled) shows frostbyte_cn's
# snowflake: dark ground in the corners, ice in the middle, nothing drawn around it.
check_picture() {
    local l t r b
    l=$(S 222) t=$(S 92) r=$(S 262) b=$(S 132)
    [ "$(luma "$(px $((l + 2)) $((t + 2)))")" -lt 100 ] || fail "$1: no dark ground at the picture's corner ($(px $((l + 2)) $((t + 2))))"
    [ "$(luma "$(px $((r - 3)) $((b - 3)))")" -lt 100 ] || fail "$1: no dark ground at the picture's far corner"
    [ "$(luma "$(px $(((l + r) / 2)) $(((t + b) / 2)))")" -gt 180 ] || fail "$1: no ice in the picture's middle"
    # Every pixel of the box is the picture's (no page colour inside), none outside (no frame).
    [ "$(count_in $l $t $((r - l)) $((b - t)) page)" = 0 ] || fail "$1: page colour inside the picture box"
    for at in "$((l - 1)) $(((t + b) / 2))" "$r $(((t + b) / 2))" "$(((l + r) / 2)) $((t - 1))" "$(((l + r) / 2)) $b"; do
        [ "$(px $at)" = $PAGE ] || fail "$1: something drawn beside the picture, at $at: $(px $at)"
    done
}
# check_no_picture LABEL: the box and its surroundings are the bare page.
check_no_picture() {
    local l t
    l=$(S 221) t=$(S 91)
    local n
    n=$(count_in $l $t $(($(S 263) - l)) $(($(S 133) - t)) page)
    [ "$n" = $((($(S 263) - l) * ($(S 133) - t))) ] || fail "$1: the picture box is not bare page ($n page pixels)"
}

# 1. At 96 DPI: frostbyte_cn, preselected, with its picture.
start_main "96"
shoot window-96
check_picture "96"
ice_96=$(light_height "$(S 222)" "$(S 92)" "$(S 40)" "$(S 40)")
mkdir -p "$SORVELLA_BUILD/e2e-shots"
convert "$shot" -crop $((WW + 40))x$((WH + 40))+$((WX - 20))+$((WY - 20)) +repage "$SORVELLA_BUILD/e2e-shots/avatar-96.png"
note "96: picture shown, snowflake $ice_96 pixels high"

# A screen reader finds it as a graphic named 头像, described by the persona name, after About
# and before the caption's buttons; the rest of the tree as it was.
tree=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r')
row() { printf '%s\n' "$tree" | awk -F'\t' -v id="$1" '$1 == id'; }
[ "$(row 7 | cut -f2-4)" = "$(printf 'graphic\t头像\t')" ] || fail "reader: child 7 is '$(row 7)', not the graphic 头像"
[ "$(row 7 | cut -f6)" = "$((WX + 222)),$((WY + 92)),40,40" ] || fail "reader: the picture is at $(row 7 | cut -f6)"
[ "$(row 7 | cut -f8)" = "寒霜Frost" ] || fail "reader: the picture is described as '$(row 7 | cut -f8)'"
(((16#$(row 7 | cut -f5) & 0x100000) == 0)) || fail "reader: the picture is focusable ($(row 7 | cut -f5))"
[ "$(row 6 | cut -f3)" = "关于" ] && [ "$(row 8 | cut -f3)" = "最小化" ] && [ "$(row 9 | cut -f3)" = "关闭" ] ||
    fail "reader: the tree around the picture is $(printf '%s\n' "$tree" | cut -f1-3 | tr '\n' ' ')"

# 2. The open list: a picture before every name that has one, every name moved alike.
click_at "$win" 100 50
sleep 1
xdotool mousemove 5 5
sleep 0.5
shoot list-96
convert "$shot" -crop $((WW + 40))x$((WH + 60))+$((WX - 20))+$((WY - 20)) +repage "$SORVELLA_BUILD/avatar-list.png"
# The list lies under the field (x 30, y 61); rows 24 high below a 1-pixel border; each row's
# picture in the square 7..23 by 5..21 of the row.
list_x=30 list_y=61
for r in 0 1 2; do
    top=$((list_y + 1 + r * 24))
    [ "$(count_in $((list_x + 26)) $top 100 24 ink)" -gt 20 ] || fail "list row $r: no name after the picture"
done
# The rows without a picture moved their names too: nothing where they began before (x 7).
for r in 0 2; do
    ink_before=$(count_in $((list_x + 1)) $((list_y + 1 + r * 24)) 24 24 ink)
    [ "$ink_before" = 0 ] || fail "list row $r: text where names began without pictures ($ink_before pixels)"
done
# frostbyte_cn (row 1) shows its snowflake; lin_xiaoyu's damaged file and zhang_wei_88 none.
[ "$(count_in $((list_x + 7)) $((list_y + 29)) 16 16 dark)" -gt 60 ] || fail "list: no picture for frostbyte_cn"
[ "$(count_in $((list_x + 7)) $((list_y + 29)) 16 16 light)" -gt 10 ] || fail "list: no snowflake for frostbyte_cn"
for top in $((list_y + 5)) $((list_y + 53)); do
    [ "$(count_in $((list_x + 7)) $top 16 16 dark)" = 0 ] || fail "list: a picture in the row at y=$top"
done
press_key "$win" Escape
sleep 0.3

# 3. Picking accounts: lin_xiaoyu's damaged file and zhang_wei_88's missing one show nothing;
# the labels follow as always; frostbyte_cn's comes back.
press_key "$win" Up
sleep 0.7
shoot lin-96
check_no_picture "damaged file"
[ "$(count_in 30 70 200 20 ink)" -gt 20 ] || fail "damaged file: no nickname shown"
tree=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r')
printf '%s\n' "$tree" | grep -q $'\tgraphic\t' && fail "reader: a graphic without a picture"
[ "$(printf '%s\n' "$tree" | awk -F'\t' '$1 == 2' | cut -f3)" = "用户昵称: 林小雨" ] || fail "damaged file: the details did not follow"
press_key "$win" End
sleep 0.7
shoot zhang-96
check_no_picture "no file"
press_key "$win" Up
sleep 0.7
shoot frost-again-96
check_picture "picked again"
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "96: exit code"

# 4. Hostile files: 3 MB of noise behind a PNG header, and a small file whose header claims an
# image of 60000 x 60000 pixels. Neither shows; the window answers at once and closes normally.
head -c 3145728 /dev/urandom >"$E2E_DIR/noise"
{ head -c 33 "$SORVELLA_SOURCE/tests/fixtures/avatars/quadrants-184.png"; cat "$E2E_DIR/noise"; } >"$cache/$ZHANG.png"
python3 - "$cache/$LIN.png" <<'EOF'
import struct, sys, zlib
ihdr = b'IHDR' + struct.pack('>IIBBBBB', 60000, 60000, 8, 6, 0, 0, 0)
idat = b'IDAT' + zlib.compress(b'\0' * 100000)
chunk = lambda body: struct.pack('>I', len(body) - 4) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(ihdr) + chunk(idat) + chunk(b'IEND'))
EOF
start_main "hostile"
press_key "$win" Up
sleep 0.7
shoot lin-hostile
check_no_picture "huge image"
press_key "$win" End
sleep 0.7
shoot zhang-hostile
check_no_picture "3 MB file"
[ "$(count_in 30 70 200 20 ink)" -gt 20 ] || fail "3 MB file: no nickname shown"
# The list still opens, with frostbyte_cn's picture only.
click_at "$win" 100 50
sleep 1
xdotool mousemove 5 5
sleep 0.5
shoot list-hostile
[ "$(count_in $((list_x + 7)) $((list_y + 29)) 16 16 dark)" -gt 60 ] || fail "hostile files: no picture for frostbyte_cn"
for top in $((list_y + 5)) $((list_y + 53)); do
    [ "$(count_in $((list_x + 7)) $top 16 16 dark)" = 0 ] || fail "hostile files: a picture in the row at y=$top"
done
press_key "$win" Escape
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "hostile files: exit code"
note "damaged, missing, huge and hostile files: no picture, the window works"

# 5. At 144 DPI: the same picture, half as large again, as sharp.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 || fail "reg add LogPixels"
wineserver -k >/dev/null 2>&1
wineserver -w
wineserver -p
wine cmd /c exit >/dev/null 2>&1
DPI=144
start_main "144"
[ "$WW" = "$(S 272)" ] || fail "144: the window is $WW wide"
shoot window-144
check_picture "144"
ice_144=$(light_height "$(S 222)" "$(S 92)" "$(S 40)" "$(S 40)")
want=$((ice_96 * 3 / 2))
[ $((ice_144 - want)) -le 2 ] && [ $((want - ice_144)) -le 2 ] ||
    fail "144: the snowflake is $ice_144 pixels high, not about $want (1.5 x $ice_96)"
convert "$shot" -crop $((WW + 60))x$((WH + 60))+$((WX - 30))+$((WY - 30)) +repage "$SORVELLA_BUILD/e2e-shots/avatar-144.png"
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "144: exit code"
note "144: picture shown, snowflake $ice_144 pixels high (96 DPI: $ice_96)"
note "ok"
