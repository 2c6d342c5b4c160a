#!/usr/bin/env bash
# -play=APPID against the stand-in client: the account that played the game last gets the switch
# with "-applaunch APPID" as the client's last two arguments (any other -applaunch left out); on
# the account signed in now the arguments are handed over without a restart; a game nobody
# played goes to the account signed in now; anything but a game number is "无效的游戏" and 1.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/games_fixture.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"

# reset: alice signed in silently; alice played Team Fortress 2 last, bob Dota 2.
reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam"
    steam_dir_create "$TODAY/loginusers.vdf" >/dev/null
    sed 's/"AlwaysShowUserChooser"\t\t"1"/"AlwaysShowUserChooser"\t\t"0"/' "$TODAY/config.vdf" \
        >"$STEAM_DIR_UNIX/config/config.vdf"
    games_create
    played 39735049 "570 1600000000" "440 1700000000"  # alice
    played 39735160 "440 1600000000" "570 1700000000"  # bob
    reg_set AutoLoginUser REG_SZ alice
    start_standin
    standin_log | grep -q '^signin=alice$' || fail "$SCENARIO: the stand-in did not sign alice in: $(standin_log)"
    CLIENT_PID=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
}

# handed_over EXPECTED: the running client took these arguments, nothing was stopped.
handed_over() {
    local i
    for i in $(seq 100); do
        standin_log | grep -q '^handoff=' && break
        sleep 0.05
    done
    [ "$(standin_log | grep '^handoff=')" = "handoff=\"C:\\Steam\\steam.exe\" $1" ] ||
        fail "$SCENARIO: no hand-over of $1, log: $(standin_log)"
    standin_log | grep -q '^ended=' && fail "$SCENARIO: the client was stopped"
    [ "$(standin_log | grep -c '^pid=')" = 1 ] || fail "$SCENARIO: another client started: $(standin_log)"
}

# 1. Dota 2: bob played it last, he is not signed in: the full switch.
SCENARIO="switch"
reset
sorvella_start -silent -applaunch 10 -play=570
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
note "$SCENARIO: switched to bob with -applaunch 570"

# 2. Team Fortress 2: alice played it last and is signed in: handed over, bob's arguments from
# Sorvella.ini are not hers.
SCENARIO="hand-over"
reset
printf '[76561198000000777]\r\nargs=-applaunch 20 -windowed\r\n' >"$E2E_DIR/Sorvella.ini"
sorvella_start -play=440
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
handed_over ' -windowed -applaunch 440'
rm "$E2E_DIR/Sorvella.ini"
note "$SCENARIO: handed over -applaunch 440 with alice's own arguments, her -applaunch left out"

# 3. A game nobody played (and not installed): the account signed in now, alice.
SCENARIO="nobody played"
reset
sorvella_start -play=4294967295
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
handed_over ' -applaunch 4294967295'
note "$SCENARIO: handed to alice, signed in"

# 4. Not a game number: the box, exit 1, nothing done.
SCENARIO="bad number"
for bad in 0 4294967296 abc ''; do
    reset
    sorvella_start "-play=$bad"
    box=$(wait_window "无效的游戏" 30) || fail "$SCENARIO: no box for -play=$bad"
    close_window "$box" 2>/dev/null
    code=$(wait_exit 20)
    [ "$code" = 1 ] || fail "$SCENARIO: -play=$bad exit code $code"
    standin_log | grep -qE '^(ended|handoff)=' && fail "$SCENARIO: -play=$bad touched the client: $(standin_log)"
done
note "$SCENARIO: 0, 4294967296, abc and nothing refused with 1"
note "ok"
