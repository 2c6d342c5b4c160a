#!/usr/bin/env bash
# The dark theme: with the apps' setting at dark (AppsUseLightTheme = 0, set before the start) the
# window's page is dark and its texts light, at 100 % and 150 % display scale; the program's own
# box too. A change of the setting while the window is open, told as Windows tells it (a
# WM_SETTINGCHANGE "ImmersiveColorSet" broadcast), repaints the window in the new palette, both
# ways. The screenshots are kept next to the build (theme-*.png).
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
PERSONALIZE='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
LIGHT_PAGE=FEFEFF
DARK_PAGE=202020

set_apps_theme() {
    wine reg add "$PERSONALIZE" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        fail "reg add AppsUseLightTheme $1"
}
# Tells every window that the setting changed, as Windows' Settings do.
broadcast_change() {
    local out
    out=$(wine "$STANDIN_DIR/settingchange.exe" ImmersiveColorSet 2>/dev/null | tr -d '\r')
    [ "$out" = sent ] || fail "the broadcast was not sent: $out"
}
# The system's DPI is read as each process starts: a new one for the whole prefix.
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        fail "reg add LogPixels"
    wineserver -k >/dev/null 2>&1
    wineserver -w
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1
}
S() { echo $((($1 * DPI * 2 + 96) / 192)); }

# count_pixels FILE X Y W H COND: how many pixels of the screen rectangle are light (all
# channels over 200) or dark ink (all under 128).
count_pixels() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | tail -n +2 |
        sed -E 's/^[0-9]+,[0-9]+:[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
        awk -v cond="$6" '(cond == "light" && $1 > 200 && $2 > 200 && $3 > 200) ||
                          (cond == "ink" && $1 < 128 && $2 < 128 && $3 < 128) { n++ } END { print n + 0 }'
}

# check_window SHOT PAGE TEXT WHAT: the page's colour at free spots, the caption strip apart from
# it, and the nickname label's and Launch caption's text drawn in the TEXT kind of pixels (light
# or ink), which the page itself never is.
check_window() {
    local shot=$1 page=$2 text=$3 what=$4 spot
    for spot in "250 200" "20 190" "120 185" "225 60"; do
        set -- $spot
        [ "$(pixel "$shot" $((WX + $(S $1))) $((WY + $(S $2))))" = "$page" ] ||
            fail "$what: the page at ($1,$2) is $(pixel "$shot" $((WX + $(S $1))) $((WY + $(S $2)))), not $page"
    done
    local caption
    caption=$(pixel "$shot" $((WX + $(S 150))) $((WY + $(S 18))))
    [ "$caption" != "$page" ] || fail "$what: no caption strip"
    local label button
    label=$(count_pixels "$shot" $((WX + $(S 30))) $((WY + $(S 72))) "$(S 60)" "$(S 16)" "$text")
    button=$(count_pixels "$shot" $((WX + $(S 60))) $((WY + $(S 140))) "$(S 40)" "$(S 20)" "$text")
    [ "$label" -ge 10 ] || fail "$what: the nickname label shows $label $text pixels"
    [ "$button" -ge 10 ] || fail "$what: the Launch caption shows $button $text pixels"
    note "$what: page $page, caption $caption, label $label and Launch $button $text pixels"
}

keep_shot() { convert "$1" -crop $((WW + 60))x$((WH + 60))+$((WX - 30))+$((WY - 30)) +repage "$SORVELLA_BUILD/$2"; }

for DPI in 96 144; do
    set_dpi $DPI
    set_apps_theme 0
    sorvella_start
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$DPI: main window did not appear"
    window_geometry "$win"
    xdotool mousemove 5 5
    sleep 1
    shot="$E2E_DIR/dark-$DPI.png"
    screenshot "$shot"
    check_window "$shot" $DARK_PAGE light "$DPI dark"
    keep_shot "$shot" "theme-dark-$DPI.png"

    if [ "$DPI" = 96 ]; then
        # Light while it runs: the value, then the broadcast; and back to dark.
        set_apps_theme 1
        broadcast_change
        sleep 1
        shot="$E2E_DIR/light-after-change.png"
        screenshot "$shot"
        check_window "$shot" $LIGHT_PAGE ink "$DPI changed to light"
        keep_shot "$shot" "theme-light-after-change-$DPI.png"
        set_apps_theme 0
        broadcast_change
        sleep 1
        shot="$E2E_DIR/dark-again.png"
        screenshot "$shot"
        check_window "$shot" $DARK_PAGE light "$DPI changed back to dark"
    fi
    close_window "$win"
    [ "$(wait_exit 20)" = 0 ] || fail "$DPI: exit code"

    # The program's own box in the dark palette: no Steam directory.
    wine reg delete "$STEAM_KEY" /v SteamPath /f >/dev/null 2>&1
    sorvella_start
    box=$(wait_window "失败" 30) || fail "$DPI: no box titled 失败 (no Steam directory)"
    sleep 0.5
    window_geometry "$box"
    boxshot="$E2E_DIR/box-dark-$DPI.png"
    screenshot "$boxshot"
    [ "$(pixel "$boxshot" $((WX + WW - $(S 8))) $((WY + $(S 50))))" = $DARK_PAGE ] ||
        fail "$DPI: the box's body is $(pixel "$boxshot" $((WX + WW - $(S 8))) $((WY + $(S 50)))), not $DARK_PAGE"
    text=$(count_pixels "$boxshot" $((WX + $(S 60))) $((WY + $(S 50))) $((WW - $(S 80))) "$(S 40)" light)
    [ "$text" -ge 10 ] || fail "$DPI: the box's sentence shows $text light pixels"
    keep_shot "$boxshot" "theme-dark-box-$DPI.png"
    close_window "$box"
    [ "$(wait_exit 20)" = 1 ] || fail "$DPI: exit code after the box (no Steam folder: 1)"
    reg_set SteamPath REG_SZ "$STEAM_DIR_WIN"
done
note "ok"
