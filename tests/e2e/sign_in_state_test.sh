#!/usr/bin/env bash
# Signing in invisible or offline, against the stand-in of today's client: -state= on the command
# line sets the persona state in localconfig.vdf (both places) or the offline flags in
# loginusers.vdf, in place, and never reaches the client; an unknown state, or an account whose
# values are not there, is told before anything is stopped. The account menu's "隐身登录" does the
# same from the keyboard, and its "创建隐身登录快捷方式" makes a shortcut that does it when opened.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
CHANGES="$SORVELLA_SOURCE/tests/e2e/vdf_changes.py"
MAIN_TITLE="Sorvella V1.4"
LOCAL_REL="userdata/39735049/config/localconfig.vdf"   # alice: 76561198000000777

reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam"
    steam_dir_create "$TODAY/loginusers.vdf" >/dev/null
    cp "$TODAY/config.vdf" "$STEAM_DIR_UNIX/config/config.vdf"
    mkdir -p "$(dirname "$STEAM_DIR_UNIX/$LOCAL_REL")"
    cp "$TODAY/localconfig.vdf" "$STEAM_DIR_UNIX/$LOCAL_REL"
    reg_set AutoLoginUser REG_SZ bob
    reg_delete RememberPassword
}

changes() { # ORIGINAL FILE
    python3 "$CHANGES" "$1" "$2" || fail "$SCENARIO: $2 changed outside its values"
}

expect_changes() { # ORIGINAL FILE EXPECTED
    local got
    got=$(changes "$1" "$2")
    [ "$got" = "$3" ] || fail "$SCENARIO: $(basename "$2") changed [$got], expected [$3]"
}

client_starts() { standin_log | grep -c '^pid=' || true; }

wait_client_start() { # N
    local i
    for i in $(seq 100); do
        [ "$(client_starts)" -ge "$1" ] && standin_log | tail -n1 | grep -qE '^(signin|chooser|offline)=' && return 0
        sleep 0.05
    done
    fail "$SCENARIO: no client start $1: $(standin_log)"
}

invisible_changes='UserLocalConfigStore/friends/PersonaStateDesired: 1 -> 7
UserLocalConfigStore/WebStorage/FriendStoreLocalPrefs_39735049: {\"ePersonaState\":1,\"strNonFriendsAllowedToMsg\":\"\"} -> {\"ePersonaState\":7,\"strNonFriendsAllowedToMsg\":\"\"}'

# 1. -user= -state=invisible: both persona values 7, nothing else; -state never reaches the client.
SCENARIO="invisible"
reset
start_standin
sorvella_start -user=alice -STATE=Invisible -silent
[ "$(wait_exit 40)" = 0 ] || fail "$SCENARIO: exit code"
wait_client_start 2
expect_changes "$TODAY/localconfig.vdf" "$STEAM_DIR_UNIX/$LOCAL_REL" "$invisible_changes"
cmp -s "$TODAY/localconfig.vdf" "$STEAM_DIR_UNIX/$LOCAL_REL.sorvella.bak" || fail "$SCENARIO: the backup is not the original"
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe"  -silent' ] ||
    fail "$SCENARIO: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
standin_log | tail -n1 | grep -q '^signin=alice$' || fail "$SCENARIO: the client: $(standin_log | tail -n2)"
note "$SCENARIO: both values 7, the client's command line without -state"

# 2. -state=offline: the two flags, in the same replacement as the marks.
SCENARIO="offline"
reset
start_standin
sorvella_start -user=alice -state=offline
[ "$(wait_exit 40)" = 0 ] || fail "$SCENARIO: exit code"
wait_client_start 2
expect_changes "$TODAY/loginusers.vdf" "$STEAM_DIR_UNIX/config/loginusers.vdf" 'users/76561198000000777/WantsOfflineMode: 0 -> 1
users/76561198000000777/SkipOfflineModeWarning: 0 -> 1
users/76561198000000777/Timestamp: 1783503483 -> NOW'
cmp -s "$TODAY/localconfig.vdf" "$STEAM_DIR_UNIX/$LOCAL_REL" || fail "$SCENARIO: localconfig.vdf changed"
standin_log | tail -n1 | grep -q '^offline=1$' || fail "$SCENARIO: the client is not offline: $(standin_log | tail -n2)"
note "$SCENARIO: the two flags set, the client signed in offline"

# 3. An unknown state: the box, nothing stopped or written.
SCENARIO="unknown state"
reset
start_standin
sorvella_start -user=alice -state=bogus
box=$(wait_window "无效的状态" 30) || fail "$SCENARIO: no box titled 无效的状态"
close_window "$box"
code=$(wait_exit 20)
[ "$code" = 1 ] || fail "$SCENARIO: exit code $code, not 1"
[ "$(reg_get AutoLoginUser)" = bob ] && ! reg_get RememberPassword >/dev/null || fail "$SCENARIO: the registry was written"
[ "$(client_starts)" = 1 ] && [ ! -e "$STEAM_DIR_UNIX/steam-shutdown.log" ] || fail "$SCENARIO: the client was touched"
cmp -s "$TODAY/loginusers.vdf" "$STEAM_DIR_UNIX/config/loginusers.vdf" || fail "$SCENARIO: loginusers.vdf changed"
note "$SCENARIO: box, nothing touched"

# 4. An account without localconfig.vdf: the box naming it, nothing stopped.
SCENARIO="no localconfig.vdf"
reset
start_standin
sorvella_start -user=bob -state=invisible
box=$(wait_window "无法设置登录状态" 30) || fail "$SCENARIO: no box titled 无法设置登录状态"
close_window "$box"
# Refused before anything was stopped: nothing switched, 1.
code=$(wait_exit 20)
[ "$code" = 1 ] || fail "$SCENARIO: exit code $code, not 1"
[ "$(client_starts)" = 1 ] && [ ! -e "$STEAM_DIR_UNIX/steam-shutdown.log" ] || fail "$SCENARIO: the client was touched"
[ "$(reg_get AutoLoginUser)" = bob ] && cmp -s "$TODAY/loginusers.vdf" "$STEAM_DIR_UNIX/config/loginusers.vdf" ||
    fail "$SCENARIO: something was written"
note "$SCENARIO: box, nothing stopped"

# 5. The account menu from the keyboard: Shift+F10, then "隐身登录" (the fourth entry, after the
# separator) on the preselected alice.
SCENARIO="menu 隐身登录"
reset
start_standin
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
press_key "$win" shift+F10
sleep 1
xdotool key --window "$win" Down sleep 0.1 key --window "$win" Down sleep 0.1 key --window "$win" Down \
    sleep 0.1 key --window "$win" Return 2>/dev/null
[ "$(wait_exit 40)" = 0 ] || fail "$SCENARIO: exit code"
wait_client_start 2
expect_changes "$TODAY/localconfig.vdf" "$STEAM_DIR_UNIX/$LOCAL_REL" "$invisible_changes"
[ "$(reg_get AutoLoginUser)" = alice ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
note "$SCENARIO: switched to alice invisible"

# 6. "创建隐身登录快捷方式": the shortcut, read back, then opened.
SCENARIO="invisible shortcut"
reset
profile=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')
desktop=$(winepath -u "$profile" 2>/dev/null)/Desktop
[ -L "$desktop" ] && rm "$desktop"
mkdir -p "$desktop"
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
press_key "$win" shift+F10
sleep 1
xdotool key --window "$win" Down sleep 0.1 key --window "$win" Down sleep 0.1 key --window "$win" Return 2>/dev/null
box=$(wait_window "已创建快捷方式" 30) || fail "$SCENARIO: no box titled 已创建快捷方式"
close_window "$box"
sleep 0.5
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "$SCENARIO: exit code"
link="$desktop/Steam - alice (隐身).lnk"
[ -f "$link" ] || fail "$SCENARIO: no shortcut; the desktop holds: $(ls "$desktop")"
# Whether the link holds a text (links keep their paths and arguments in UTF-16).
link_holds() { python3 -c 'import sys; sys.exit(0 if sys.argv[2].encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' "$1" "$2"; }
link_holds "$link" '-user=alice -state=invisible' || fail "$SCENARIO: the arguments are not -user=alice -state=invisible"
link_holds "$link" 'Sorvella.exe' || fail "$SCENARIO: the target is not Sorvella.exe"
start_standin
(cd "$desktop" && wine start /wait 'Steam - alice (隐身).lnk' >/dev/null 2>&1)
wait_client_start 2
for i in $(seq 100); do
    [ "$(count_processes Sorvella.exe)" = 0 ] && break
    sleep 0.1
done
expect_changes "$TODAY/localconfig.vdf" "$STEAM_DIR_UNIX/$LOCAL_REL" "$invisible_changes"
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe" ' ] ||
    fail "$SCENARIO: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
note "$SCENARIO: made, read back, opened: alice invisible"
note "ok"
