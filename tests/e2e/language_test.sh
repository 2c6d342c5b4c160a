#!/usr/bin/env bash
# The language of the window: with an English locale (LANG=en_US.UTF-8) the window's buttons
# read "Launch", "New", "About" to a screen reader, the detail lines are English and the date is
# the user's short date; -lang=en under the Chinese locale gives the same, and -lang=zh under the
# English locale gives the Chinese window. Screenshots of the English window in the light and
# the dark palette are kept next to the build (language-*.png).
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
ENGLISH=en_US.UTF-8
PERSONALIZE='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
SHOTS="$SORVELLA_BUILD/e2e-shots"
mkdir -p "$SHOTS"

# start_main LABEL LOCALE ARGS...: the window under that locale, its accessible tree in $tree.
start_main() {
    local label=$1 locale=$2
    shift 2
    LANG=$locale LC_ALL=$locale sorvella_start "$@"
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$label: no main window"
    xdotool mousemove 5 5
    sleep 1
    tree=$(wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r')
    [ -n "$tree" ] || fail "$label: the reader read nothing"
}
name_of() { printf '%s\n' "$tree" | awk -F'\t' -v id="$1" '$1 == id { print $3 }'; }
action_of() { printf '%s\n' "$tree" | awk -F'\t' -v id="$1" '$1 == id { print $7 }'; }
close_main() { # LABEL
    close_window "$win"
    [ "$(wait_exit 20)" = 0 ] || fail "$1: exit code"
}

# expect_window LABEL FIELD NICKNAME LAST LAUNCH NEW ABOUT PRESS
expect_window() {
    local label=$1
    [ "$(name_of 1)" = "$2" ] || fail "$label: the field is named '$(name_of 1)', not '$2'"
    [ "$(name_of 2)" = "$3寒霜Frost" ] || fail "$label: the nickname line reads '$(name_of 2)'"
    case "$(name_of 3)" in "$4"*) ;; *) fail "$label: the last sign-in line reads '$(name_of 3)'" ;; esac
    [ "$(name_of 4)" = "$5" ] || fail "$label: Launch reads '$(name_of 4)', not '$5'"
    [ "$(name_of 5)" = "$6" ] || fail "$label: New reads '$(name_of 5)', not '$6'"
    [ "$(name_of 6)" = "$7" ] || fail "$label: About reads '$(name_of 6)', not '$7'"
    [ "$(action_of 4)" = "$8" ] || fail "$label: Launch's default action is '$(action_of 4)', not '$8'"
    note "$label: $(name_of 4), $(name_of 5), $(name_of 6); $(name_of 3)"
}
expect_english() { # LABEL
    expect_window "$1" Account "Profile name: " "Last sign-in: " Launch New About Press
    # The user's short date: digits and separators, no Chinese date.
    [[ "$(name_of 3)" =~ ^Last\ sign-in:\ [0-9]+[/.-][0-9]+[/.-][0-9]+$ ]] ||
        fail "$1: the date is not a short date: '$(name_of 3)'"
}
expect_chinese() { # LABEL
    expect_window "$1" 账户 "用户昵称: " "上次登入: " 启动 新建 关于 按下
    [[ "$(name_of 3)" =~ ^上次登入:\ [0-9]+年[0-9]+月[0-9]+日$ ]] || fail "$1: the date reads '$(name_of 3)'"
}

# 1. The English locale chooses English; the light window's screenshot.
start_main "English locale" "$ENGLISH"
expect_english "English locale"
window_geometry "$win"
screenshot "$E2E_DIR/light.png"
convert "$E2E_DIR/light.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$SHOTS/language-english-light.png"
close_main "English locale"

# 2. -lang=en under the Chinese locale.
start_main "-lang=en" zh_CN.UTF-8 -lang=en
expect_english "-lang=en"
close_main "-lang=en"

# 3. -lang=zh under the English locale.
start_main "-lang=zh" "$ENGLISH" -lang=zh
expect_chinese "-lang=zh"
close_main "-lang=zh"

# 4. The English window in the dark palette.
wine reg add "$PERSONALIZE" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
    fail "reg add AppsUseLightTheme 0"
start_main "English, dark" "$ENGLISH"
expect_english "English, dark"
window_geometry "$win"
screenshot "$E2E_DIR/dark.png"
convert "$E2E_DIR/dark.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$SHOTS/language-english-dark.png"
close_main "English, dark"

note "ok"
