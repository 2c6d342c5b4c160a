#!/usr/bin/env bash
# Forgetting an account from the keyboard, against the stand-in client: the field's menu, its
# last item, the box. "取消" stops and changes nothing; "移除" asks the client to quit (it ends
# cleanly), takes exactly the account's lines out of loginusers.vdf, leaves the file as it was in
# a new loginusers.vdf.sorvella.<date-time>.removed (every forget its own, none replaced) and
# .sorvella.bak, empties AutoLoginUser when it named the
# account, starts a client again, and the window, still open, shows the next account (the one
# before when the last item goes); an AutoLoginUser naming another account stays. Forgetting the
# last account leaves the list empty.
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
MAIN_TITLE="Sorvella V1.4"
BOX_TITLE="移除账户"

steam_dir_create >/dev/null
CONFIG_DIR="$STEAM_DIR_UNIX/config"
VDF="$CONFIG_DIR/loginusers.vdf"
# Today's alice and bob, and carol last.
{
    sed '$d' "$TODAY/loginusers.vdf"
    printf '\t"76561198000000999"\n\t{\n\t\t"AccountName"\t\t"carol"\n\t\t"PersonaName"\t\t"Carol"\n'
    printf '\t\t"RememberPassword"\t\t"1"\n\t\t"AutoLogin"\t\t"0"\n\t\t"Timestamp"\t\t"1783300000"\n\t}\n}\n'
} >"$VDF"
cp "$TODAY/config.vdf" "$CONFIG_DIR/config.vdf"
reg_set AutoLoginUser REG_SZ Alice

# The copies of the file before each forget, as "name<TAB>holds FILE" is checked below.
removed_copies() { ls "$CONFIG_DIR" | grep '^loginusers\.vdf\.sorvella\.[0-9]\{8\}-[0-9]\{6\}\(-[0-9]*\)\?\.removed$' || true; }
# kept_as FILE LABEL: one of the copies holds exactly FILE.
kept_as() {
    local name
    for name in $(removed_copies); do cmp -s "$CONFIG_DIR/$name" "$1" && return 0; done
    fail "$2: no .removed copy holds the file as it was; copies: $(removed_copies)"
}

# The field (child 1) as a screen reader reads it: its value; the nickname line (child 2).
field() { wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' | awk -F'\t' '$1 == 1 { print $4 }'; }
nickname() { wine "$STANDIN_DIR/accreader.exe" "$MAIN_TITLE" 2>/dev/null | tr -d '\r' | awk -F'\t' '$1 == 2 { print $3 }'; }

# A click on the window's bottom edge, where nothing is, gives it the activation (a closed box
# may have left it elsewhere); the field keeps the keyboard focus.
activate() {
    window_geometry "$win"
    click_at "$win" 8 $((WH - 6))
    sleep 0.5
}

# ask LABEL: the field's menu from the keyboard, its last item, then the box.
ask() {
    press_key "$win" shift+F10 2>/dev/null
    sleep 0.5
    xdotool key --window "$win" Up sleep 0.1 key --window "$win" Return 2>/dev/null
    box=$(wait_window "$BOX_TITLE" 30) || fail "$1: no box titled $BOX_TITLE"
    sleep 0.5
}

wait_closed() { # LABEL
    local i
    for i in $(seq 100); do
        window_visible "$BOX_TITLE" || return 0
        sleep 0.1
    done
    fail "$1 left the box open"
}

client_starts() { standin_log | grep -c '^pid='; }

# wait_field WANT LABEL: the window shows WANT once the forget is done.
wait_field() {
    local i got=""
    for i in $(seq 100); do
        got=$(field)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the field shows '$got', not '$1'"
}

# The file without one account's record: from its key's line through its closing brace's line.
without() { # NAME FILE
    python3 - "$1" "$2" <<'PY'
import re, sys
name, path = sys.argv[1].encode(), sys.argv[2]
data = open(path, 'rb').read()
lines = data.splitlines(keepends=True)
out, i = [], 0
while i < len(lines):
    # A record: its key's line, "{", ..., "}" at one tab.
    if lines[i].startswith(b'\t"') and i + 1 < len(lines) and lines[i + 1].strip() == b'{':
        j = i + 1
        while lines[j] != b'\t}\n':
            j += 1
        record = b''.join(lines[i:j + 1])
        if re.search(rb'"AccountName"\s+"' + re.escape(name) + rb'"', record, re.I):
            i = j + 1
            continue
    out.append(lines[i])
    i += 1
sys.stdout.buffer.write(b''.join(out))
PY
}

start_standin
old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
sorvella_start
win=$(wait_window "$MAIN_TITLE" 30) || fail "no main window"
xdotool mousemove 5 5
sleep 0.7
[ "$(field)" = alice ] || fail "at start the field shows '$(field)', not alice"

# 1. "取消" (Enter on the default): nothing stopped, nothing changed.
cp "$VDF" "$E2E_DIR/loginusers.orig"
ask "cancel"
press_key "$box" Return
wait_closed "取消"
sleep 1
[ "$(client_starts)" = 1 ] || fail "cancel: a client was started"
[ ! -e "$STEAM_DIR_UNIX/steam-shutdown.log" ] || fail "cancel: the client was asked to quit"
[ "$(count_processes steam.exe)" = 1 ] || fail "cancel: steam.exe count is $(count_processes steam.exe)"
cmp -s "$VDF" "$E2E_DIR/loginusers.orig" || fail "cancel: loginusers.vdf changed"
[ -z "$(ls "$CONFIG_DIR" | grep 'sorvella')" ] || fail "cancel: left beside the file: $(ls "$CONFIG_DIR")"
[ "$(reg_get AutoLoginUser)" = Alice ] || fail "cancel: AutoLoginUser changed"
note "取消: nothing stopped or changed"

# 2. "移除" (Left to it, then Enter): alice goes, bob after her is shown.
ask "remove alice"
press_key "$box" Left
sleep 0.2
press_key "$box" Return
wait_field bob "remove alice"
for i in $(seq 100); do [ "$(client_starts)" -ge 2 ] && break; sleep 0.1; done
[ "$(client_starts)" = 2 ] || fail "remove alice: $(client_starts) client starts, log: $(standin_log)"
grep -q '^request=' "$STEAM_DIR_UNIX/steam-shutdown.log" || fail "remove alice: the client was not asked to quit"
standin_log | grep -q "^ended=shutdown pid=$old_pid\$" || fail "remove alice: the client did not end cleanly"
without alice "$E2E_DIR/loginusers.orig" >"$E2E_DIR/loginusers.expected"
cmp -s "$VDF" "$E2E_DIR/loginusers.expected" ||
    fail "remove alice: loginusers.vdf is not the file without alice's lines: $(diff "$E2E_DIR/loginusers.expected" "$VDF")"
[ "$(removed_copies | wc -l)" = 1 ] || fail "remove alice: copies: $(removed_copies)"
kept_as "$E2E_DIR/loginusers.orig" "remove alice"
cmp -s "$VDF.sorvella.bak" "$E2E_DIR/loginusers.orig" || fail "remove alice: .sorvella.bak is not the file as it was"
[ -z "$(ls "$CONFIG_DIR" | grep '\.tmp$')" ] || fail "remove alice: temporary files left"
[ "$(reg_get AutoLoginUser)" = "" ] || fail "remove alice: AutoLoginUser is '$(reg_get AutoLoginUser)'"
[ "$(count_processes steam.exe)" = 1 ] || fail "remove alice: steam.exe count is $(count_processes steam.exe)"
is_running || fail "remove alice: Sorvella ended"
window_visible "$MAIN_TITLE" || fail "remove alice: the window is gone"
[ "$(nickname)" = "用户昵称: 鲍勃" ] || fail "remove alice: the nickname line reads '$(nickname)'"
note "移除 alice: the client quit cleanly and runs again, her lines gone, the file kept twice, bob shown"

# 3. The last item, carol, with AutoLoginUser naming another: the one before it is shown, and
# AutoLoginUser stays.
reg_set AutoLoginUser REG_SZ bob
activate
press_key "$win" Down
wait_field carol "down to carol"
cp "$VDF" "$E2E_DIR/loginusers.two"
ask "remove carol"
press_key "$box" Left
sleep 0.2
press_key "$box" Return
for i in $(seq 100); do [ "$(client_starts)" -ge 3 ] && break; sleep 0.1; done
[ "$(client_starts)" = 3 ] || fail "remove carol: $(client_starts) client starts"
wait_field bob "remove carol"
without carol "$E2E_DIR/loginusers.two" >"$E2E_DIR/loginusers.expected"
cmp -s "$VDF" "$E2E_DIR/loginusers.expected" || fail "remove carol: $(diff "$E2E_DIR/loginusers.expected" "$VDF")"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "remove carol: AutoLoginUser is '$(reg_get AutoLoginUser)'"
note "移除 carol (the last item): bob, the one before, shown; AutoLoginUser naming bob kept"

# 4. The last account left, AutoLoginUser naming it in another case: the list is empty.
reg_set AutoLoginUser REG_SZ BOB
activate
sleep 0.5
cp "$VDF" "$E2E_DIR/loginusers.one"
ask "remove bob"
press_key "$box" Left
sleep 0.2
press_key "$box" Return
wait_field "" "remove bob"
for i in $(seq 100); do [ "$(client_starts)" -ge 4 ] && break; sleep 0.1; done
[ "$(client_starts)" = 4 ] || fail "remove bob: $(client_starts) client starts"
without bob "$E2E_DIR/loginusers.one" >"$E2E_DIR/loginusers.expected"
cmp -s "$VDF" "$E2E_DIR/loginusers.expected" || fail "remove bob: $(diff "$E2E_DIR/loginusers.expected" "$VDF")"
# Every removal's original is kept, the first ones untouched.
[ "$(removed_copies | wc -l)" = 3 ] || fail "remove bob: copies: $(removed_copies)"
kept_as "$E2E_DIR/loginusers.one" "remove bob"
kept_as "$E2E_DIR/loginusers.two" "remove bob"
kept_as "$E2E_DIR/loginusers.orig" "remove bob"
[ "$(reg_get AutoLoginUser)" = "" ] || fail "remove bob: AutoLoginUser is '$(reg_get AutoLoginUser)'"
window_visible "$MAIN_TITLE" || fail "remove bob: the window is gone"
[ "$(nickname)" = "用户昵称: " ] || fail "remove bob: the nickname line reads '$(nickname)'"
note "移除 bob: the list is empty, AutoLoginUser emptied"

activate
close_window "$win"
[ "$(wait_exit 20)" = 0 ] || fail "exit code"
kill_windows_processes steam.exe 2>/dev/null
note "ok"
