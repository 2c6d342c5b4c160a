#!/usr/bin/env bash
# Starting a game as an account from the account menu, against the stand-in client: the games come
# from two libraries (libraryfolders.vdf and their manifests), the account's own localconfig.vdf
# puts the game it played last first, and the first item of "启动游戏(&G)" switches to the account
# with "-applaunch APPID" as the client's last two arguments (any other -applaunch left out). On
# the account signed in now the same item hands the arguments over to the running client.
# the account's first game in "创建游戏快捷方式(&C)" makes the shortcut that does the same when opened.
# Wine hands every saved shortcut to its desktop-entry writer: kept off.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
MAIN_TITLE="Sorvella V1.4"

manifest() { # FOLDER APPID NAME [STATEFLAGS]
    mkdir -p "$1"
    printf '"AppState"\n{\n\t"appid"\t\t"%s"\n\t"Universe"\t\t"1"\n\t"name"\t\t"%s"\n\t"StateFlags"\t\t"%s"\n\t"installdir"\t\t"x"\n}\n' \
        "$2" "$3" "${4:-4}" >"$1/appmanifest_$2.acf"
}

played() { # ACCOUNT_ID "APPID SECONDS"...: the account's localconfig.vdf with these play times
    local file="$STEAM_DIR_UNIX/userdata/$1/config/localconfig.vdf" entry
    shift
    mkdir -p "$(dirname "$file")"
    {
        printf '"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n'
        for entry in "$@"; do
            set -- $entry
            printf '\t\t\t\t\t"%s"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LastPlayed"\t\t"%s"\n\t\t\t\t\t}\n' "$1" "$2"
        done
        printf '\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n'
    } >"$file"
}

# reset: a Steam folder whose client signs alice in silently, two libraries, and the play times:
# alice played Team Fortress 2 last, bob Dota 2 (in the second library); "Aardvark" comes first by
# name and was never played.
reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam" "$WINEPREFIX/drive_c/Games Lib"
    steam_dir_create "$TODAY/loginusers.vdf" >/dev/null
    sed 's/"AlwaysShowUserChooser"\t\t"1"/"AlwaysShowUserChooser"\t\t"0"/' "$TODAY/config.vdf" \
        >"$STEAM_DIR_UNIX/config/config.vdf"
    local apps="$STEAM_DIR_UNIX/steamapps" lib="$WINEPREFIX/drive_c/Games Lib/steamapps"
    mkdir -p "$apps"
    printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"C:\\\\Steam"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"c:/games lib/"\n\t}\n}\n' \
        >"$apps/libraryfolders.vdf"
    manifest "$apps" 440 "Team Fortress 2"
    manifest "$apps" 228980 "Steamworks Common Redistributables"
    manifest "$apps" 1 "Aardvark"
    manifest "$lib" 570 "Dota 2™"
    manifest "$lib" 730 "Counter-Strike 2" 1026
    played 39735049 "570 1600000000" "440 1700000000"  # alice
    played 39735160 "440 1600000000" "570 1700000000"  # bob
    reg_set AutoLoginUser REG_SZ alice
    start_standin
    standin_log | grep -q '^signin=alice$' || fail "$SCENARIO: the stand-in did not sign alice in: $(standin_log)"
    CLIENT_PID=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
}

# first_game WIN [ITEM]: the account menu, "启动游戏(&G)" (the sixth item; the seventh is
# "创建游戏快捷方式(&C)"), its first game.
first_game() {
    press_key "$1" shift+F10 2>/dev/null
    sleep 1
    local i
    for i in $(seq "${2:-6}"); do xdotool key --window "$1" Down sleep 0.1 2>/dev/null; done
    xdotool key --window "$1" Right sleep 0.5 key --window "$1" Return 2>/dev/null
}

# 1. bob, who is not signed in: the full switch, the game he played last, the command line's own
# -applaunch left out.
SCENARIO="switch"
reset
sorvella_start -silent -applaunch 10
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
press_key "$win" Down 2>/dev/null  # alice (preselected) -> bob
sleep 0.3
first_game "$win"
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
for i in $(seq 100); do
    [ "$(standin_log | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.05
done
standin_log | grep -q "^ended=shutdown pid=$CLIENT_PID\$" || fail "$SCENARIO: the client was not stopped: $(standin_log)"
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe"  -silent -applaunch 570' ] ||
    fail "$SCENARIO: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
standin_log | grep -q '^signin=bob$' || fail "$SCENARIO: bob was not signed in: $(standin_log)"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
note "$SCENARIO: switched to bob with -applaunch 570"

# 2. alice, signed in now: the same item hands the arguments over; nothing is stopped.
SCENARIO="hand-over"
reset
sorvella_start -silent
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
first_game "$win"
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
for i in $(seq 100); do
    standin_log | grep -q '^handoff=' && break
    sleep 0.05
done
[ "$(standin_log | grep '^handoff=')" = 'handoff="C:\Steam\steam.exe"  -silent -applaunch 440' ] ||
    fail "$SCENARIO: no hand-over of -applaunch 440, log: $(standin_log)"
standin_log | grep -q '^ended=' && fail "$SCENARIO: the client was stopped"
[ "$(standin_log | grep -c '^pid=')" = 1 ] || fail "$SCENARIO: another client started: $(standin_log)"
note "$SCENARIO: handed over -applaunch 440"

# 3. bob's first game as a desktop shortcut, named with the game's own characters; opened, it
# switches to bob and starts the game.
SCENARIO="shortcut"
reset
wine cmd /c echo %USERPROFILE% >"$E2E_DIR/profile" 2>/dev/null </dev/null
desktop=$(winepath -u "$(tr -d '\r' <"$E2E_DIR/profile")" 2>/dev/null)/Desktop
[ -L "$desktop" ] && rm "$desktop"
mkdir -p "$desktop"
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
press_key "$win" Down 2>/dev/null
sleep 0.3
first_game "$win" 7
box=$(wait_window "已创建快捷方式" 30) || fail "$SCENARIO: no box titled 已创建快捷方式"
close_window "$box"
sleep 0.5
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "$SCENARIO: exit code"
link="$desktop/bob - Dota 2™.lnk"
[ -f "$link" ] || fail "$SCENARIO: no shortcut; the desktop holds: $(ls "$desktop")"
python3 -c 'import sys; sys.exit(0 if sys.argv[2].encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' \
    "$link" '-user=bob -applaunch 570' || fail "$SCENARIO: the arguments are not -user=bob -applaunch 570"
(cd "$desktop" && wine start /wait 'bob - Dota 2™.lnk' >/dev/null 2>&1)
for i in $(seq 100); do
    [ "$(standin_log | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.05
done
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe"  -applaunch 570' ] ||
    fail "$SCENARIO: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
note "$SCENARIO: made, opened: bob with -applaunch 570"
note "ok"
