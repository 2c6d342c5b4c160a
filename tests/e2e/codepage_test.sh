#!/usr/bin/env bash
# Text outside code page 936 and systems whose code page is another one:
#   1. Steam installed in C:\게임\Steam (Korean, outside code page 936) with an emoji
#      pass-through argument: the accounts are read from there, Launch switches to the one
#      signed in last, and the client is started there with exactly that argument;
#   2. under a Western code page (LANG=C.UTF-8: 1252) a Chinese persona name is shown, and
#      -user=张三 writes AutoLoginUser as 张三;
#   3. under the Chinese code page, persona names with Korean, an emoji, "?" and '"' are drawn
#      and read by a screen reader whole.
source "$(dirname "$0")/lib.sh"
e2e_setup
SHOTS="$E2E_DIR/shots"
mkdir -p "$SHOTS"
MAIN_TITLE="Sorvella V1.4"
LAUNCH_X=68 LAUNCH_Y=150
WESTERN=C.UTF-8

colours_in() { # WIN FILE X Y W H
    window_geometry "$1"
    screenshot "$2"
    convert "$2" -crop "$5x$6+$((WX + $3))+$((WY + $4))" +repage -format %k info:
}

# 1. Steam in a folder outside code page 936, with an emoji argument.
KOREAN_WIN='C:\게임\Steam'
KOREAN_UNIX="$WINEPREFIX/drive_c/게임/Steam"
mkdir -p "$KOREAN_UNIX/config"
cp "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf" "$KOREAN_UNIX/config/loginusers.vdf"
cp "$STANDIN_DIR/steam.exe" "$KOREAN_UNIX/steam.exe"
reg_set SteamPath REG_SZ "$KOREAN_WIN"
reg_set SteamExe REG_SZ "$KOREAN_WIN\\steam.exe"
# reg query prints in the console's code page, which lacks Korean: read the export (UTF-16).
reg_export "$E2E_DIR/steam.reg"
iconv -f UTF-16 -t UTF-8 "$E2E_DIR/steam.reg" | tr -d '\r' | grep -qxF '"SteamPath"="C:\\게임\\Steam"' ||
    fail "korean: SteamPath is not C:\게임\Steam in the registry"
reg_set AutoLoginUser REG_SZ before
start_standin "$KOREAN_UNIX"
argument='-title=Grüße 🎮'
sorvella_start "$argument"
win=$(wait_window "$MAIN_TITLE" 30) || fail "korean: no main window"
window_visible "失败" && fail "korean: a failure box is shown"
sleep 1
click_at "$win" $LAUNCH_X $LAUNCH_Y
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "korean: exit code $code"
# The accounts were read from the Korean folder: the one signed in last was preselected.
[ "$(reg_get AutoLoginUser)" = frostbyte_cn ] || fail "korean: AutoLoginUser is '$(reg_get AutoLoginUser)'"
for i in $(seq 100); do
    [ "$(standin_log "$KOREAN_UNIX" | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.05
done
cmdline=$(standin_log "$KOREAN_UNIX" | grep '^cmdline=' | tail -n1)
cwd=$(standin_log "$KOREAN_UNIX" | grep '^cwd=' | tail -n1)
expected='cmdline="C:\게임\Steam\steam.exe"  "-title=Grüße 🎮"'
[ "$cmdline" = "$expected" ] || fail "korean: client command line [$cmdline], expected [$expected]"
[ "$cwd" = 'cwd=C:\게임\Steam' ] || fail "korean: client directory [$cwd]"
note "korean folder: accounts read, client started there with the emoji argument"

# 2. A Western code page (Steam back in C:\Steam; the client started above is the one that
# the -user= switch stops).
steam_dir_create
# Today's layout; the account signed in last has a Chinese persona name.
printf '"users"\n{\n\t"76561198999797350"\n\t{\n\t\t"AccountName"\t\t"kestrel_main"\n\t\t"PersonaName"\t\t"卡罗尔"\n\t\t"RememberPassword"\t\t"1"\n\t\t"AutoLogin"\t\t"1"\n\t\t"Timestamp"\t\t"1783400000"\n\t}\n}\n' \
    >"$STEAM_DIR_UNIX/config/loginusers.vdf"
# Under Wine, LANG=C.UTF-8 gives the ANSI code page 1252; at least it must not be 936.
codepage=$(LANG=$WESTERN LC_ALL=$WESTERN wine cmd /c chcp 2>/dev/null | tr -d '\r')
case $codepage in *936*) fail "LANG=$WESTERN still gives code page 936: $codepage" ;; esac

LANG=$WESTERN LC_ALL=$WESTERN sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "western: no main window"
sleep 1
field=$(colours_in "$win" "$SHOTS/western.png" 34 42 150 16)
nickname=$(colours_in "$win" "$SHOTS/western.png" 110 72 110 16)
[ "$field" -gt 3 ] || fail "western: nothing preselected in the picker"
[ "$nickname" -gt 3 ] || fail "western: the persona name 卡罗尔 is not shown ($nickname colours)"
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "western: exit code"
note "western code page: the Chinese persona name is shown"

reg_set AutoLoginUser REG_SZ before
LANG=$WESTERN LC_ALL=$WESTERN sorvella_start -user=张三
# The stand-in in the Korean folder listens for a request from its own folder only, so the request
# from C:\Steam goes unheard: the box asks, and the user lets it end the client.
# A Western system speaks English: the box is "Steam didn't quit", its button &Force quit.
box=$(wait_window "Steam didn't quit" 40) || fail "western -user=张三: no box asked before the forced end"
sleep 0.3
press_key "$box" alt+f
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "western -user=张三: exit code $code"
[ "$(reg_get AutoLoginUser)" = 张三 ] || fail "western -user=张三: AutoLoginUser is '$(reg_get AutoLoginUser)'"
note "western code page: -user=张三 written as 张三"

# 3. Names as Steam holds them, on the Chinese code page: nothing is lost on the way to the
# screen or to a screen reader.
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/names/loginusers.vdf"
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "names: no main window"
xdotool mousemove 5 5
sleep 1
nickname_of() { # LABEL: the persona name the reader reads, after "用户昵称: "
    wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' |
        awk -F'\t' '$1 == 2 { print $3 }' | sed 's/^用户昵称: //'
}
account_of() { wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' | awk -F'\t' '$1 == 1 { print $4 }'; }
[ "$(account_of)" = gogurt_kr ] || fail "names: the field holds '$(account_of)', not gogurt_kr"
read_name=$(nickname_of)
[ "$read_name" = "게임🎮 Gogurt" ] || fail "names: the reader reads the persona name as '$read_name'"
nickname=$(colours_in "$win" "$SHOTS/names.png" 110 72 110 16)
[ "$nickname" -gt 3 ] || fail "names: the persona name is not drawn ($nickname colours)"
convert "$SHOTS/names.png" -crop "272x180+$WX+$WY" +repage "$SHOTS/names-window.png"
note "names: '게임🎮 Gogurt' drawn and read whole (window in $SHOTS/names-window.png)"
press_key "$win" Down
sleep 0.7
[ "$(account_of)" = asker ] || fail "names: Down left '$(account_of)' in the field"
read_name=$(nickname_of)
[ "$read_name" = 'Who? "Me" 你?' ] || fail "names: the reader reads the persona name as '$read_name'"
note "names: 'Who? \"Me\" 你?' read whole"
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "names: exit code"

note "ok"
