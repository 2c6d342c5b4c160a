#!/usr/bin/env bash
# Launch on the account the running client has signed in: the client is not stopped (the same
# process runs on), Steam's files stay byte for byte as they were, the registry values are
# written, and the program is started with the pass-through arguments, which the running client
# takes over (the stand-in logs "handoff=" with the command line). A client that has ended
# without a word (ActiveProcess left as it was) or a sign-in state gets the full switch.
source "$(dirname "$0")/lib.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
MAIN_TITLE="Sorvella V1.4"

# reset: no client, a fresh Steam folder whose config.vdf does not ask for the chooser, and a
# stand-in that signs alice in silently; then the registry values as a sign-in by hand left them.
reset() {
    kill_windows_processes steam.exe
    rm -rf "$WINEPREFIX/drive_c/Steam"
    steam_dir_create "$TODAY/loginusers.vdf" >/dev/null
    CONFIG_DIR="$STEAM_DIR_UNIX/config"
    sed 's/"AlwaysShowUserChooser"\t\t"1"/"AlwaysShowUserChooser"\t\t"0"/' "$TODAY/config.vdf" >"$CONFIG_DIR/config.vdf"
    reg_set AutoLoginUser REG_SZ alice
    start_standin
    standin_log | grep -q '^signin=alice$' || fail "$SCENARIO: the stand-in did not sign alice in: $(standin_log)"
    CLIENT_PID=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
    reg_set AutoLoginUser REG_SZ other
    reg_set RememberPassword REG_DWORD 0
    # Steam's folder as it is now, every file.
    (cd "$STEAM_DIR_UNIX" && find . -type f ! -name '*.log' -exec md5sum {} + | sort) >"$E2E_DIR/steam.before"
}

handed_over() { # EXPECTED_COMMAND_LINE: the launch handed over and changed nothing else
    local i
    for i in $(seq 100); do
        standin_log | grep -q '^handoff=' && break
        sleep 0.05
    done
    [ "$(standin_log | grep '^handoff=')" = "handoff=$1" ] ||
        fail "$SCENARIO: no hand-over of [$1], log: $(standin_log)"
    [ "$(standin_log | grep -c '^pid=')" = 1 ] || fail "$SCENARIO: another client started: $(standin_log)"
    standin_log | grep -q '^ended=' && fail "$SCENARIO: the client was stopped"
    [ -f "$STEAM_DIR_UNIX/steam-shutdown.log" ] && fail "$SCENARIO: the client was asked to quit"
    [ "$(proclist | awk -F'\t' 'tolower($2) == "steam.exe" {print $1}')" = "$CLIENT_PID" ] ||
        fail "$SCENARIO: the client running is not the one signed in"
    (cd "$STEAM_DIR_UNIX" && find . -type f ! -name '*.log' -exec md5sum {} + | sort) >"$E2E_DIR/steam.after"
    cmp -s "$E2E_DIR/steam.before" "$E2E_DIR/steam.after" ||
        fail "$SCENARIO: Steam's folder changed: $(diff "$E2E_DIR/steam.before" "$E2E_DIR/steam.after")"
    [ "$(reg_get AutoLoginUser)" = alice ] || fail "$SCENARIO: AutoLoginUser is $(reg_get AutoLoginUser)"
    [ "$(reg_get RememberPassword)" = 0x1 ] || fail "$SCENARIO: RememberPassword is $(reg_get RememberPassword)"
}

# 1. From the command line, starting a game: the arguments reach the running client.
SCENARIO="-user= with -applaunch"
reset
sorvella_start -user=alice -applaunch 440
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
handed_over '"C:\Steam\steam.exe"  -applaunch 440'
note "$SCENARIO: handed over, nothing stopped or changed"

# 2. The Launch button on the preselected account, which is the one signed in.
SCENARIO="Launch"
reset
sorvella_start -silent
win=$(wait_window "$MAIN_TITLE" 30) || fail "$SCENARIO: no main window"
sleep 0.5
press_key "$win" Return
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
handed_over '"C:\Steam\steam.exe"  -silent'
note "$SCENARIO: handed over"

# 3. A client that was terminated leaves ActiveProcess naming it: nobody is signed in, the full
# switch starts a client.
SCENARIO="client gone"
reset
kill_windows_processes steam.exe
sorvella_start -user=alice -applaunch 440
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
for i in $(seq 100); do
    [ "$(standin_log | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.05
done
[ "$(standin_log | grep '^cmdline=' | tail -n1)" = 'cmdline="C:\Steam\steam.exe"  -applaunch 440' ] ||
    fail "$SCENARIO: no client started: $(standin_log)"
standin_log | grep -q '^handoff=' && fail "$SCENARIO: handed over to a client that is gone"
note "$SCENARIO: full switch"

# 4. With a sign-in state the full switch runs: the client is asked to quit.
SCENARIO="with a state"
reset
sorvella_start -user=alice -state=offline
code=$(wait_exit 40)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
for i in $(seq 100); do
    [ "$(standin_log | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.05
done
standin_log | grep -q "^ended=shutdown pid=$CLIENT_PID\$" || fail "$SCENARIO: the client was not stopped: $(standin_log)"
standin_log | grep -q '^handoff=' && fail "$SCENARIO: handed over"
standin_log | grep -q '^offline=1$' || fail "$SCENARIO: the new client is not offline: $(standin_log)"
note "$SCENARIO: full switch"
note "ok"
