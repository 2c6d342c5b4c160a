#!/usr/bin/env bash
# A client that does not quit within 10 s is never ended without the user's word: the box
# "Steam 未退出" asks (warning, 强制结束(F) and 取消, 取消 focused and default) while the wait goes on.
# 取消: exit code 1, nothing written, the client still runs and nothing is started. Alt+F: the
# client is ended, the switch is done, exit code 0. A client that quits while the box is up: the
# box closes by itself, nothing is ended, the switch is done.
source "$(dirname "$0")/lib.sh"
e2e_setup
DEMO="$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
BOX_TITLE="Steam 未退出"
TEXT1="Steam 在 10 秒内没有退出，可能仍在保存文件。"
TEXT2="强制结束可能使 Steam 正在写入的文件不完整；Sorvella 会检查 loginusers.vdf、config.vdf 和 localconfig.vdf，并在需要时恢复。"
TEXT3="选择“取消”不会强制结束，但 Steam 仍可能自行退出。"

# reset MODE: a fresh Steam folder, one stand-in client that treats the request to quit so
# (a file standin-MODE beside it), AutoLoginUser naming alice.
reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam"
    steam_dir_create "$DEMO" >/dev/null
    VDF="$STEAM_DIR_UNIX/config/loginusers.vdf"
    cp "$VDF" "$E2E_DIR/loginusers.orig"
    : >"$STEAM_DIR_UNIX/standin-$1"
    reg_set AutoLoginUser REG_SZ alice
    start_standin
    old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
}

client_starts() { standin_log | grep -c '^pid=' || true; }

# The box, read as a screen reader reads it (BOX_TREE); its X window in box.
read_box() {
    box=$(wait_window "$BOX_TITLE" 40) || fail "$SCENARIO: no box titled $BOX_TITLE"
    local i
    for i in $(seq 50); do
        BOX_TREE=$(wine "$STANDIN_DIR/accreader.exe" "$BOX_TITLE" 2>/dev/null | tr -d '\r')
        printf '%s\n' "$BOX_TREE" | awk -F'\t' '$2 == "pushbutton"' | grep -q 取消 && break
        sleep 0.1
    done
}

# 1. 取消: nothing ended, nothing written, nothing started; the -user= run ends with 1.
SCENARIO="cancel"
reset ignore-shutdown
sorvella_start -user=bob
read_box
note "$SCENARIO: the box as read:"
printf '%s\n' "$BOX_TREE" | sed 's/^/    /'
for line in "$TEXT1" "$TEXT2" "$TEXT3"; do
    printf '%s\n' "$BOX_TREE" | grep -qF -- "$line" || fail "$SCENARIO: the box does not say [$line]"
done
force_row=$(printf '%s\n' "$BOX_TREE" | awk -F'\t' '$2 == "pushbutton" && $3 == "强制结束(F)"')
cancel_row=$(printf '%s\n' "$BOX_TREE" | awk -F'\t' '$2 == "pushbutton" && $3 == "取消"')
[ -n "$force_row" ] && [ -n "$cancel_row" ] || fail "$SCENARIO: buttons read as: $BOX_TREE"
(((16#$(cut -f5 <<<"$cancel_row") & 0x104) == 0x104)) || fail "$SCENARIO: 取消 is not focused and default"
(((16#$(cut -f5 <<<"$force_row") & 0x104) == 0)) || fail "$SCENARIO: 强制结束 is focused or default"
press_key "$box" Escape
[ "$(wait_exit 20)" = 1 ] || fail "$SCENARIO: exit code $(wait_exit 1)"
[ "$(count_processes steam.exe)" = 1 ] || fail "$SCENARIO: steam.exe count is $(count_processes steam.exe)"
proclist | grep -q "^$old_pid	" || fail "$SCENARIO: the client was ended"
[ "$(client_starts)" = 1 ] || fail "$SCENARIO: a client was started: $(standin_log)"
cmp -s "$VDF" "$E2E_DIR/loginusers.orig" || fail "$SCENARIO: loginusers.vdf changed"
[ -z "$(ls "$STEAM_DIR_UNIX/config" | grep sorvella || true)" ] || fail "$SCENARIO: files beside it: $(ls "$STEAM_DIR_UNIX/config")"
[ "$(reg_get AutoLoginUser)" = alice ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
note "$SCENARIO: exit 1, nothing ended, written or started"

# 2. Alt+F: the client is ended, the switch done, exit code 0.
SCENARIO="Alt+F"
reset ignore-shutdown
sorvella_start -user=bob
read_box
press_key "$box" alt+f
[ "$(wait_exit 30)" = 0 ] || fail "$SCENARIO: exit code $(wait_exit 1)"
for i in $(seq 100); do [ "$(client_starts)" -ge 2 ] && break; sleep 0.1; done
[ "$(client_starts)" = 2 ] || fail "$SCENARIO: client starts: $(standin_log)"
proclist | grep -q "^$old_pid	" && fail "$SCENARIO: the old client still runs"
standin_log | grep -q '^ended=' && fail "$SCENARIO: the client ended by itself"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
[ "$(count_processes steam.exe)" = 1 ] || fail "$SCENARIO: steam.exe count is $(count_processes steam.exe)"
note "$SCENARIO: the client ended, switched, exit 0"

# 3. The client takes 15 s to quit: the box comes at 10 s and goes by itself when the client has
# quit; nothing is ended and the switch is done.
SCENARIO="quits under the box"
reset slow-shutdown
sorvella_start -user=bob
read_box
for i in $(seq 200); do window_visible "$BOX_TITLE" || break; sleep 0.1; done
window_visible "$BOX_TITLE" && fail "$SCENARIO: the box stayed"
[ "$(wait_exit 30)" = 0 ] || fail "$SCENARIO: exit code $(wait_exit 1)"
standin_log | grep -q "^ended=shutdown pid=$old_pid\$" || fail "$SCENARIO: the client did not quit by itself: $(standin_log)"
for i in $(seq 100); do [ "$(client_starts)" -ge 2 ] && break; sleep 0.1; done
[ "$(client_starts)" = 2 ] || fail "$SCENARIO: client starts: $(standin_log)"
[ "$(reg_get AutoLoginUser)" = bob ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
note "$SCENARIO: the box closed by itself, switched, exit 0"
kill_windows_processes steam.exe
note "ok"
