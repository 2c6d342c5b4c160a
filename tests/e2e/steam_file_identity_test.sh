#!/usr/bin/env bash
# A patched Steam file is the same file as before but for the values named: a hidden
# loginusers.vdf stays hidden; one that is a symbolic link to a file elsewhere stays that link
# and the file it points at is the one patched, with its backup beside it; temporary files left
# by ended processes are cleared after the switch, those of a running process stay; a file with a
# second hard link is not written (replacing it would split the two names).
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
CHANGES="$SORVELLA_SOURCE/tests/e2e/vdf_changes.py"

reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam" "$WINEPREFIX/drive_c/Elsewhere"
    steam_dir_create >/dev/null
    CONFIG_DIR="$STEAM_DIR_UNIX/config"
    cp "$TODAY/loginusers.vdf" "$CONFIG_DIR/loginusers.vdf"
    cp "$TODAY/config.vdf" "$CONFIG_DIR/config.vdf"
    cp "$TODAY/loginusers.vdf" "$E2E_DIR/loginusers.orig"
    reg_set AutoLoginUser REG_SZ alice
}

last_sign_in() { standin_log | grep -E '^(signin|chooser)=' | tail -n1; }

switch_to_bob() {
    local before code i
    before=$(standin_log | grep -c '^pid=')
    sorvella_start "-user=bob"
    code=$(wait_exit 40)
    [ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
    for i in $(seq 100); do
        [ "$(standin_log | grep -c '^pid=')" -gt "$before" ] && [ -n "$(last_sign_in)" ] && break
        sleep 0.05
    done
    [ "$(last_sign_in)" = signin=bob ] || fail "$SCENARIO: the new client: $(last_sign_in)"
}

expect_patched() { # UNIX_PATH: bob marked, nothing else changed
    local got
    got=$(python3 "$CHANGES" "$E2E_DIR/loginusers.orig" "$1") || fail "$SCENARIO: $1: $got"
    [ "$got" = "users/76561198000000777/AutoLogin: 1 -> 0
users/76561198000000888/AllowAutoLogin: 0 -> 1
users/76561198000000888/AutoLogin: 0 -> 1
users/76561198000000888/Timestamp: 1783400000 -> NOW" ] || fail "$SCENARIO: $1 changed [$got]"
}

# The attribute letters wine's attrib shows for a file (the text before its path).
attributes_of() { wine cmd /c attrib "$1" 2>/dev/null | tr -d '\r' | sed 's/[A-Za-z]:\\.*$//' | tr -d ' '; }

# 1. A hidden loginusers.vdf stays hidden.
SCENARIO="hidden"
reset
wine attrib +h 'C:\Steam\config\loginusers.vdf' >/dev/null 2>&1
case "$(attributes_of 'C:\Steam\config\loginusers.vdf')" in *H*) ;; *) fail "$SCENARIO: attrib +h did not take";; esac
start_standin
switch_to_bob
expect_patched "$CONFIG_DIR/loginusers.vdf"
shown=$(attributes_of 'C:\Steam\config\loginusers.vdf')
case "$shown" in *H*) ;; *) fail "$SCENARIO: loginusers.vdf is no longer hidden: [$shown]";; esac
cmp -s "$E2E_DIR/loginusers.orig" "$CONFIG_DIR/loginusers.vdf.sorvella.bak" || fail "$SCENARIO: backup"
note "$SCENARIO: patched and still hidden [$shown]"

# 2. loginusers.vdf as a symbolic link to a file elsewhere: the link stays, the file it points
# at is patched, the backup lies beside that file.
SCENARIO="symbolic link"
reset
elsewhere="$WINEPREFIX/drive_c/Elsewhere"
mkdir -p "$elsewhere"
mv "$CONFIG_DIR/loginusers.vdf" "$elsewhere/loginusers.vdf"
ln -s "$elsewhere/loginusers.vdf" "$CONFIG_DIR/loginusers.vdf"
start_standin
switch_to_bob
[ -L "$CONFIG_DIR/loginusers.vdf" ] || fail "$SCENARIO: loginusers.vdf is no longer a link"
[ "$(readlink "$CONFIG_DIR/loginusers.vdf")" = "$elsewhere/loginusers.vdf" ] || fail "$SCENARIO: the link points elsewhere"
expect_patched "$elsewhere/loginusers.vdf"
cmp -s "$E2E_DIR/loginusers.orig" "$elsewhere/loginusers.vdf.sorvella.bak" || fail "$SCENARIO: no backup beside the target"
[ ! -e "$CONFIG_DIR/loginusers.vdf.sorvella.bak" ] || fail "$SCENARIO: a backup beside the link"
stray=$(ls "$elsewhere" "$CONFIG_DIR" | grep '\.tmp$' || true)
[ -z "$stray" ] || fail "$SCENARIO: temporary files left: $stray"
note "$SCENARIO: the link kept, its target patched, the backup beside the target"

# 3. Temporary files of ended processes are gone after the switch; one of a process still
# running (the holder) stays.
SCENARIO="stale temporary files"
reset
hold_out="$E2E_DIR/hold.out"
(wine "$STANDIN_DIR/hold.exe" mutex 'sorvella-e2e-alive' >"$hold_out" 2>/dev/null) &
E2E_PIDS+=($!)
for i in $(seq 200); do grep -q holding "$hold_out" 2>/dev/null && break; sleep 0.05; done
grep -q holding "$hold_out" || fail "$SCENARIO: the holder did not start"
live_pid=$(proclist | awk -F'\t' 'tolower($2) == "hold.exe" {print $1}' | head -n1)
[ -n "$live_pid" ] || fail "$SCENARIO: no pid for the holder"
# Process ids under Wine are multiples of 4 below a few thousand: these two belong to no one.
for pid in 999996 4294967292; do
    echo left >"$CONFIG_DIR/loginusers.vdf.sorvella.$pid.tmp"
    echo left >"$CONFIG_DIR/config.vdf.sorvella.$pid.tmp"
done
echo running >"$CONFIG_DIR/loginusers.vdf.sorvella.$live_pid.tmp"
echo other >"$CONFIG_DIR/loginusers.vdf.sorvella.notapid.tmp"
start_standin
switch_to_bob
kill_windows_processes hold.exe
expect_patched "$CONFIG_DIR/loginusers.vdf"
left=$(cd "$CONFIG_DIR" && ls | grep '\.tmp$' | sort | tr '\n' ' ')
[ "$left" = "loginusers.vdf.sorvella.$live_pid.tmp loginusers.vdf.sorvella.notapid.tmp " ] ||
    fail "$SCENARIO: left: [$left]"
note "$SCENARIO: those of ended processes gone, the running one's kept"

# 4. A second hard link: the file is left as it is, still one file under two names, with no
# backup, and told in the box of what was not written; the switch goes on (config.vdf is
# patched).
SCENARIO="two hard links"
reset
mkdir -p "$WINEPREFIX/drive_c/Elsewhere"
ln "$CONFIG_DIR/loginusers.vdf" "$WINEPREFIX/drive_c/Elsewhere/second.vdf"
start_standin
sorvella_start "-user=bob"
UNWRITTEN_BOX="部分 Steam 文件未写入"
wait_window "$UNWRITTEN_BOX" 60 >/dev/null || fail "$SCENARIO: no box titled $UNWRITTEN_BOX"
box_text=$(wine "$STANDIN_DIR/accreader.exe" "$UNWRITTEN_BOX" 2>/dev/null | tr -d '\r')
printf '%s\n' "$box_text" | grep -qF 'C:\Steam\config\loginusers.vdf：有多个硬链接' ||
    fail "$SCENARIO: the box does not name the file: $box_text"
# The button is pressed as a screen reader does, whichever window holds the activation.
wine "$STANDIN_DIR/accreader.exe" "$UNWRITTEN_BOX" press 确认 >/dev/null 2>&1 || fail "$SCENARIO: the box's button"
# Switched, but not every file written: 2.
code=$(wait_exit 40)
[ "$code" = 2 ] || fail "$SCENARIO: exit code $code, not 2"
cmp -s "$E2E_DIR/loginusers.orig" "$CONFIG_DIR/loginusers.vdf" || fail "$SCENARIO: loginusers.vdf was changed"
[ "$(stat -c %i "$CONFIG_DIR/loginusers.vdf")" = "$(stat -c %i "$WINEPREFIX/drive_c/Elsewhere/second.vdf")" ] ||
    fail "$SCENARIO: the two names are no longer one file"
[ ! -e "$CONFIG_DIR/loginusers.vdf.sorvella.bak" ] || fail "$SCENARIO: a backup was written"
[ -e "$CONFIG_DIR/config.vdf.sorvella.bak" ] || fail "$SCENARIO: config.vdf was not patched"
note "$SCENARIO: left alone, still one file, the switch done"
note "ok"
