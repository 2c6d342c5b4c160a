#!/usr/bin/env bash
# "按游戏启动(&G)" in the notification area's menu: the games, the one played most recently by any
# account first; each game's accounts, those that played it first. Choosing one switches to it and
# starts the game; on the account signed in now the running client takes the game over. The
# games are read on their own thread from the first menu on: the submenu that showed
# "正在读取游戏…" fills itself while the menu is open.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/games_fixture.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"

trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
E2E_PIDS+=($!)

wait_icon() { # prints the docked icon's "WIDTHxHEIGHT X Y"
    local i line
    for i in $(seq 200); do
        line=$(xwininfo -root -tree 2>/dev/null | awk '
            /"panel": \("panel" "trayer"\)/ { inside = 1; depth = match($0, /[^ ]/); next }
            inside && match($0, /[^ ]/) <= depth && /0x[0-9a-f]+ / { inside = 0 }
            inside && /"explorer\.exe"/ {
                if (match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/)) {
                    split(substr($0, RSTART, RLENGTH), part, /[x+ ]+/)
                    print part[1] "x" part[2], part[5], part[6]
                }
            }' | head -n1)
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# menu KEYS...: right-click the icon, then the keys, one by one, to the popup menu.
menu() {
    local line size x y w h key
    line=$(wait_icon) || fail "$SCENARIO: no icon in the notification area"
    read -r size x y <<<"$line"
    w=${size%x*} h=${size#*x}
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) sleep 0.2 click 3
    sleep 1
    for key in "$@"; do
        xdotool key "$key" 2>/dev/null
        sleep 0.3
    done
}

wait_for() { # PATTERN: the stand-in's log gets a line matching it
    local i
    for i in $(seq 200); do
        standin_log | grep -q "$1" && return 0
        sleep 0.05
    done
    fail "$SCENARIO: no '$1' in the stand-in's log: $(standin_log)"
}

steam_dir_create "$TODAY/loginusers.vdf" >/dev/null
sed 's/"AlwaysShowUserChooser"\t\t"1"/"AlwaysShowUserChooser"\t\t"0"/' "$TODAY/config.vdf" \
    >"$STEAM_DIR_UNIX/config/config.vdf"
games_create
played 39735049 "440 1700000000"                   # alice
played 39735160 "440 1600000000" "570 1700000100"  # bob
reg_set AutoLoginUser REG_SZ alice
start_standin
standin_log | grep -q '^signin=alice$' || fail "the stand-in did not sign alice in: $(standin_log)"
CLIENT_PID=$(standin_log | sed -n 's/^pid=//p' | tail -n1)

# 1. Dota 2 (bob played it last, the newest play of all: the first game), bob (its first account):
# the full switch, with the game.
SCENARIO="switch"
sorvella_start -tray -silent
wait_icon >/dev/null || fail "$SCENARIO: no icon"
sleep 1
# From the bottom: 退出, 开机时启动, 按游戏启动(&G); the first game, its first account.
menu Up Up Up Right Right Return
wait_for '^signin=bob$'
standin_log | grep -q "^ended=shutdown pid=$CLIENT_PID\$" || fail "$SCENARIO: the client was not stopped: $(standin_log)"
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe"  -silent -applaunch 570' ] ||
    fail "$SCENARIO: client command line $(standin_log | grep '^cmdline=' | tail -n1)"
is_running || fail "$SCENARIO: the resident ended"
note "$SCENARIO: bob with -applaunch 570, the resident stays"

# 2. Team Fortress 2 (the second game) on bob, signed in now and its second player (alice played
# it later). The running client takes the game over.
SCENARIO="hand-over"
menu Up Up Up Right Down Right Down Return
wait_for '^handoff='
[ "$(standin_log | grep '^handoff=' | tail -n1)" = 'handoff="C:\Steam\steam.exe"  -silent -applaunch 440' ] ||
    fail "$SCENARIO: $(standin_log | grep '^handoff=')"
[ "$(standin_log | grep -c '^pid=')" = 2 ] || fail "$SCENARIO: another client started: $(standin_log)"
note "$SCENARIO: handed -applaunch 440 to bob's client"
note "ok"
