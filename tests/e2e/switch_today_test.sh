#!/usr/bin/env bash
# The switch against a stand-in of today's client, which asks "Who's playing?" unless config.vdf
# says otherwise and signs in silently only to the account loginusers.vdf marks: the client is
# asked to quit and ends cleanly, the account is marked in Steam's files in place (only the
# values named change, a backup of each file beside it), and the new client signs in to it. Then
# the files that must not be written (read-only, damaged, held), a byte-order mark, a client that
# ignores the request and one that cuts its files off while it hangs (each ended when the box
# that asks is answered 强制结束), a SteamExe that names nothing
# while a client runs, and the one box that tells what was not written.
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
CHANGES="$SORVELLA_SOURCE/tests/e2e/vdf_changes.py"
MAIN_TITLE="Sorvella V1.4"

# reset [LOGINUSERS] [CONFIG]: no client, a fresh Steam folder with these files ("-": none).
reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam"
    steam_dir_create >/dev/null
    CONFIG_DIR="$STEAM_DIR_UNIX/config"
    local users=${1:-$TODAY/loginusers.vdf} config=${2:-$TODAY/config.vdf}
    [ "$users" = - ] || cp "$users" "$CONFIG_DIR/loginusers.vdf"
    [ "$config" = - ] || cp "$config" "$CONFIG_DIR/config.vdf"
    cp "$CONFIG_DIR/loginusers.vdf" "$E2E_DIR/loginusers.orig" 2>/dev/null || : >"$E2E_DIR/loginusers.orig"
    cp "$CONFIG_DIR/config.vdf" "$E2E_DIR/config.orig" 2>/dev/null || : >"$E2E_DIR/config.orig"
    reg_set AutoLoginUser REG_SZ alice
}

# The changed values of a file against its original, one per line.
changes() { python3 "$CHANGES" "$E2E_DIR/$1.orig" "$CONFIG_DIR/$1.vdf" || fail "$1.vdf: $(python3 "$CHANGES" "$E2E_DIR/$1.orig" "$CONFIG_DIR/$1.vdf")"; }

expect_changes() { # FILE EXPECTED
    local got
    got=$(changes "$1")
    [ "$got" = "$2" ] || fail "$SCENARIO: $1.vdf changed [$got], expected [$2]"
}

unchanged() { # FILE: the file is byte for byte as it was, and nothing of ours lies beside it
    cmp -s "$E2E_DIR/$1.orig" "$CONFIG_DIR/$1.vdf" || fail "$SCENARIO: $1.vdf was changed"
    local stray
    stray=$(ls "$CONFIG_DIR" | grep "^$1\.vdf\.sorvella" || true)
    [ -z "$stray" ] || fail "$SCENARIO: left beside $1.vdf: $stray"
}

backup_is_original() { # FILE
    cmp -s "$E2E_DIR/$1.orig" "$CONFIG_DIR/$1.vdf.sorvella.bak" || fail "$SCENARIO: the backup of $1.vdf is not the original"
}

no_temporary_files() {
    local stray
    stray=$(ls "$CONFIG_DIR" | grep '\.tmp$' || true)
    [ -z "$stray" ] || fail "$SCENARIO: temporary files left: $stray"
}

# The last client started: its sign-in line ("signin=NAME" or "chooser=1").
last_sign_in() { standin_log | grep -E '^(signin|chooser)=' | tail -n1; }

switch_by_command_line() { # ACCOUNT [SECONDS] [force]: the switch, then the new client's start;
    # with force, the box that asks before a forced end is answered 强制结束 (Alt+F)
    local before code box
    before=$(standin_log | grep -c '^pid=')
    sorvella_start "-user=$1"
    if [ "${3:-}" = force ]; then
        box=$(wait_window "Steam 未退出" 40) || fail "$SCENARIO: no box asked before the forced end"
        sleep 0.3
        press_key "$box" alt+f
    fi
    code=$(wait_exit "${2:-40}")
    [ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
    wait_for_client_starts $((before + 1))
}

UNWRITTEN_BOX="部分 Steam 文件未写入"

# read_unwritten_box: waits for the box, reads it as a screen reader does (BOX_TEXT) and presses
# its button (the new client's console window holds the focus, so keys would not reach the box).
# The box is read until its button is there, and pressed again while it stays open: once in
# a full run a press found the box and failed.
read_unwritten_box() {
    local i
    wait_window "$UNWRITTEN_BOX" 60 >/dev/null || fail "$SCENARIO: no box titled $UNWRITTEN_BOX"
    for i in $(seq 50); do
        BOX_TEXT=$(wine "$STANDIN_DIR/accreader.exe" "$UNWRITTEN_BOX" 2>/dev/null | tr -d '\r')
        printf '%s\n' "$BOX_TEXT" | cut -f3 | grep -qx 确认 && break
        sleep 0.1
    done
    for i in 1 2 3; do
        wine "$STANDIN_DIR/accreader.exe" "$UNWRITTEN_BOX" press 确认 >"$E2E_DIR/press.out" 2>&1 && return 0
        window_visible "$UNWRITTEN_BOX" || break
        sleep 0.2
    done
    fail "$SCENARIO: the box's button could not be pressed ($(tr -d '\r' <"$E2E_DIR/press.out"))"
}

# switch_with_box ACCOUNT [force]: the switch (with force, the box that asks before a forced end
# answered 强制结束), then the box about Steam's files that were not written (its text in
# BOX_TEXT as a screen reader reads it), closed, then the end and the new client.
switch_with_box() {
    local before code box
    before=$(standin_log | grep -c '^pid=')
    sorvella_start "-user=$1"
    if [ "${2:-}" = force ]; then
        box=$(wait_window "Steam 未退出" 40) || fail "$SCENARIO: no box asked before the forced end"
        sleep 0.3
        press_key "$box" alt+f
    fi
    read_unwritten_box
    code=$(wait_exit 40)
    # Switched, with a box about what was not written: done in part.
    [ "$code" = 2 ] || fail "$SCENARIO: exit code $code"
    wait_for_client_starts $((before + 1))
}

box_says() { # TEXT: a line of the box holds it
    printf '%s\n' "$BOX_TEXT" | grep -qF -- "$1" || fail "$SCENARIO: the box does not say [$1]: $BOX_TEXT"
}

wait_for_client_starts() { # N
    local i
    for i in $(seq 100); do
        [ "$(standin_log | grep -c '^pid=')" -ge "$1" ] && [ -n "$(last_sign_in)" ] && return 0
        sleep 0.05
    done
    fail "$SCENARIO: $1 client starts expected, log: $(standin_log)"
}

expected_today="users/76561198000000777/AutoLogin: 1 -> 0
users/76561198000000888/AllowAutoLogin: 0 -> 1
users/76561198000000888/AutoLogin: 0 -> 1
users/76561198000000888/Timestamp: 1783400000 -> NOW"

# 1. Today's client with the chooser on, Launch on another account from the window.
SCENARIO="chooser on, Launch"
reset
start_standin
[ "$(last_sign_in)" = chooser=1 ] || fail "$SCENARIO: the stand-in did not ask who plays: $(last_sign_in)"
old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
press_key "$win" Down   # alice is preselected; bob is next
sleep 0.3
press_key "$win" Return
[ "$(wait_exit 40)" = 0 ] || fail "$SCENARIO: exit code"
wait_for_client_starts 2
grep -q '^request=' "$STEAM_DIR_UNIX/steam-shutdown.log" || fail "$SCENARIO: the client was not asked to quit"
standin_log | grep -q "^ended=shutdown pid=$old_pid\$" || fail "$SCENARIO: the old client did not end cleanly"
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
expect_changes loginusers "$expected_today"
expect_changes config "InstallConfigStore/WebStorage/Auth/AlwaysShowUserChooser: 1 -> 0"
backup_is_original loginusers
backup_is_original config
no_temporary_files
note "$SCENARIO: asked to quit, marks moved, chooser off, signed in to bob"

# 2. An older file and no config.vdf: no config.vdf is made.
SCENARIO="older layout"
reset "$TODAY/loginusers-mostrecent.vdf" -
start_standin
switch_by_command_line bob
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
expect_changes loginusers "users/76561198000000777/MostRecent: 1 -> 0
users/76561198000000888/MostRecent: 0 -> 1
users/76561198000000888/Timestamp: 1683400000 -> NOW"
[ -e "$CONFIG_DIR/config.vdf" ] && fail "$SCENARIO: a config.vdf was made"
note "$SCENARIO: patched, no config.vdf made"

# 3. A read-only loginusers.vdf is not written; the switch still happens.
SCENARIO="read-only"
reset
wine attrib +r 'C:\Steam\config\loginusers.vdf' >/dev/null 2>&1
start_standin
switch_with_box bob
box_says 'C:\Steam\config\loginusers.vdf：只读'
box_says 'Steam 启动时可能会要求选择账户。'
unchanged loginusers
[ "$(reg_get AutoLoginUser)" = bob ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
expect_changes config "InstallConfigStore/WebStorage/Auth/AlwaysShowUserChooser: 1 -> 0"
no_temporary_files
note "$SCENARIO: left alone, told, switch done"

# 4. A damaged file is not written.
SCENARIO="damaged"
head -c 300 "$TODAY/loginusers.vdf" >"$E2E_DIR/damaged.vdf"
reset "$E2E_DIR/damaged.vdf"
sorvella_start -user=bob
# The list cannot be read either: the box says so, then the switch goes on.
box=$(wait_window "失败" 30) || fail "$SCENARIO: no box about the file"
close_window "$box"
# The switch tells it could not mark the account in it.
read_unwritten_box
box_says 'C:\Steam\config\loginusers.vdf：无法读取'
# The switch's own outcome is the code: done in part.
[ "$(wait_exit 40)" = 2 ] || fail "$SCENARIO: exit code"
wait_for_client_starts 1
unchanged loginusers
no_temporary_files
note "$SCENARIO: left alone, switch done"

# 5. A byte-order mark is kept.
SCENARIO="byte-order mark"
{ printf '\xEF\xBB\xBF'; cat "$TODAY/loginusers.vdf"; } >"$E2E_DIR/bom.vdf"
reset "$E2E_DIR/bom.vdf"
start_standin
switch_by_command_line bob
expect_changes loginusers "$expected_today"
[ "$(head -c 3 "$CONFIG_DIR/loginusers.vdf" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$SCENARIO: the mark is gone"
backup_is_original loginusers
note "$SCENARIO: patched, mark kept"

# 6. A move that fails (the file held without delete sharing): original and backup intact, no
# temporary file, the switch done.
SCENARIO="move fails"
reset
hold_out="$E2E_DIR/hold.out"
(wine "$STANDIN_DIR/hold.exe" file 'C:\Steam\config\loginusers.vdf' >"$hold_out" 2>/dev/null) &
hold_pid=$!
E2E_PIDS+=($hold_pid)
for i in $(seq 200); do grep -q holding "$hold_out" 2>/dev/null && break; sleep 0.05; done
grep -q holding "$hold_out" || fail "$SCENARIO: the holder did not start"
switch_with_box bob
box_says 'C:\Steam\config\loginusers.vdf：'
kill_windows_processes hold.exe
cmp -s "$E2E_DIR/loginusers.orig" "$CONFIG_DIR/loginusers.vdf" || fail "$SCENARIO: the original changed"
[ ! -e "$CONFIG_DIR/loginusers.vdf.sorvella.bak" ] || backup_is_original loginusers
no_temporary_files
note "$SCENARIO: original and backup intact"

# 7. A client that ignores the request is ended once the user says so in the box that asks; the
# switch goes on.
SCENARIO="ignores the request"
reset
: >"$STEAM_DIR_UNIX/standin-ignore-shutdown"
start_standin
started=$(date +%s)
switch_by_command_line bob 60 force
took=$(($(date +%s) - started))
[ "$took" -le 25 ] || fail "$SCENARIO: the switch took ${took} s"
standin_log | grep -q '^ended=' && fail "$SCENARIO: the client ended by itself"
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
expect_changes loginusers "$expected_today"
note "$SCENARIO: terminated after the wait (${took} s), switch done"

# 8. A client signed in silently to alice that, asked to quit, cuts loginusers.vdf and alice's
# localconfig.vdf in half and hangs: terminated, both put back whole, then marked; the new client
# signs in to bob. What the client left is in a .kept copy beside each file, and the box names
# both copies (done in part: exit code 2).
SCENARIO="cut off while saving"
sed 's/"AlwaysShowUserChooser"\t\t"1"/"AlwaysShowUserChooser"\t\t"0"/' "$TODAY/config.vdf" >"$E2E_DIR/config-silent.vdf"
reset "$TODAY/loginusers.vdf" "$E2E_DIR/config-silent.vdf"
LOCAL_DIR="$STEAM_DIR_UNIX/userdata/39735049/config"
mkdir -p "$LOCAL_DIR"
cp "$TODAY/localconfig.vdf" "$LOCAL_DIR/localconfig.vdf"
: >"$STEAM_DIR_UNIX/standin-truncate-on-shutdown"
start_standin
[ "$(last_sign_in)" = signin=alice ] || fail "$SCENARIO: the stand-in did not sign in alice: $(last_sign_in)"
switch_with_box bob force
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
expect_changes loginusers "$expected_today"
backup_is_original loginusers
cmp -s "$TODAY/localconfig.vdf" "$LOCAL_DIR/localconfig.vdf" || fail "$SCENARIO: localconfig.vdf is not whole"
users_copy=$(ls "$CONFIG_DIR" | grep '^loginusers\.vdf\.sorvella\.[0-9]\{8\}-[0-9]\{6\}\.kept$' || true)
local_copy=$(ls "$LOCAL_DIR" | grep '^localconfig\.vdf\.sorvella\.[0-9]\{8\}-[0-9]\{6\}\.kept$' || true)
[ -n "$users_copy" ] && [ -n "$local_copy" ] || fail "$SCENARIO: copies: $(ls "$CONFIG_DIR" "$LOCAL_DIR")"
head -c $(($(stat -c %s "$E2E_DIR/loginusers.orig") / 2)) "$E2E_DIR/loginusers.orig" | cmp -s - "$CONFIG_DIR/$users_copy" ||
    fail "$SCENARIO: $users_copy does not hold what the client left"
head -c $(($(stat -c %s "$TODAY/localconfig.vdf") / 2)) "$TODAY/localconfig.vdf" | cmp -s - "$LOCAL_DIR/$local_copy" ||
    fail "$SCENARIO: $local_copy does not hold what the client left"
box_says 'C:\Steam\config\loginusers.vdf：已恢复，Steam 写入的内容已保存为 C:\Steam\config\'"$users_copy"
box_says 'C:\Steam\userdata\39735049\config\localconfig.vdf：已恢复，Steam 写入的内容已保存为 C:\Steam\userdata\39735049\config\'"$local_copy"
no_temporary_files
note "$SCENARIO: loginusers.vdf and localconfig.vdf put back, what the client left kept, then marked"

# 8b. While the box that asks is up the client saves a whole loginusers.vdf with one account more,
# whose persona name holds a Latin-1 byte, and hangs: after the forced end the file reads, so it
# is the client's save: not put back, no copy, no box; it is marked, the new account kept.
SCENARIO="a whole save with a Latin-1 name"
reset "$TODAY/loginusers.vdf" "$E2E_DIR/config-silent.vdf"
: >"$STEAM_DIR_UNIX/standin-latin1-on-shutdown"
start_standin
switch_by_command_line bob 60 force
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
grep -qa $'"PersonaName"\t\t"Jos\xE9"' "$CONFIG_DIR/loginusers.vdf" || fail "$SCENARIO: the new account is gone"
[ -z "$(ls "$CONFIG_DIR" | grep '\.kept$' || true)" ] || fail "$SCENARIO: copies made: $(ls "$CONFIG_DIR")"
window_visible "$UNWRITTEN_BOX" && fail "$SCENARIO: a box about unwritten files"
python3 - "$CONFIG_DIR/loginusers.vdf" <<'PY' || fail "$SCENARIO: bob is not the one marked"
import re, sys
text = open(sys.argv[1], "rb").read()
marks = dict(re.findall(rb'"AccountName"\t\t"([^"]*)"[^}]*?"AutoLogin"\t\t"([01])"', text))
assert marks.get(b"bob") == b"1" and b"1" not in [v for k, v in marks.items() if k != b"bob"], marks
PY
note "$SCENARIO: kept as the client saved it, marked"

# 9. SteamExe names nothing while a client runs: the request goes through the client's own
# program, the client ends cleanly, and a client runs afterwards.
SCENARIO="SteamExe empty"
reset
reg_set SteamExe REG_SZ ""
start_standin
old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
switch_by_command_line bob
grep -q '^request=' "$STEAM_DIR_UNIX/steam-shutdown.log" || fail "$SCENARIO: the client was not asked to quit"
standin_log | grep -q "^ended=shutdown pid=$old_pid\$" || fail "$SCENARIO: the old client did not end cleanly"
[ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
[ "$(count_processes steam.exe)" -ge 1 ] || fail "$SCENARIO: no client runs afterwards"
expect_changes loginusers "$expected_today"
note "$SCENARIO: asked through the client's program, a client runs again"

# 10. A read-only config.vdf: not written, and the box names it.
SCENARIO="read-only config.vdf"
reset
wine attrib +r 'C:\Steam\config\config.vdf' >/dev/null 2>&1
start_standin
switch_with_box bob
box_says 'C:\Steam\config\config.vdf：只读'
box_says 'Steam 启动时可能会要求选择账户。'
unchanged config
expect_changes loginusers "$expected_today"
note "$SCENARIO: left alone, told"
note "ok"
