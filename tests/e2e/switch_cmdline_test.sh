#!/usr/bin/env bash
# The command-line switch: "Sorvella.exe -a -user=alice "b c"" while a Steam client runs stops
# it, writes AutoLoginUser and RememberPassword, starts the client in the Steam directory with
# the pass-through arguments and ends with exit code 0 without ever showing its window. The
# program's own -lang= (a language it knows or not, any case) never reaches the client.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
reg_set AutoLoginUser REG_SZ before
reg_set RememberPassword REG_DWORD 0

start_standin
old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
[ "$(count_processes steam.exe)" = 1 ] || fail "the stand-in client is not running"

sorvella_start -a -LANG=en -user=alice "b c" -lang=xx
shown=no
while is_running; do
    window_visible "Sorvella V1.4" && shown=yes
    sleep 0.05
done
code=$(wait_exit 30)
[ "$code" = 0 ] || fail "exit code $code"
[ "$shown" = no ] || fail "the main window was shown"

[ "$(reg_get AutoLoginUser)" = alice ] || fail "AutoLoginUser is '$(reg_get AutoLoginUser)'"
[ "$(reg_type AutoLoginUser)" = REG_SZ ] || fail "AutoLoginUser is a $(reg_type AutoLoginUser)"
[ "$(reg_get RememberPassword)" = 0x1 ] || fail "RememberPassword is '$(reg_get RememberPassword)'"
[ "$(reg_type RememberPassword)" = REG_DWORD ] || fail "RememberPassword is a $(reg_type RememberPassword)"

# The old client is gone and exactly one new one runs, started as Steam is started.
proclist | awk -F'\t' -v pid="$old_pid" '$1 == pid' | grep -q . && fail "the old client still runs"
[ "$(count_processes steam.exe)" = 1 ] || fail "$(count_processes steam.exe) clients run, expected 1"
for i in $(seq 100); do
    [ "$(standin_log | grep -c '^pid=')" -ge 2 ] && break
    sleep 0.05
done
log=$(standin_log)
[ "$(printf '%s\n' "$log" | grep -c '^pid=')" = 2 ] || fail "expected two client starts, log: $log"
new_cmdline=$(printf '%s\n' "$log" | grep '^cmdline=' | tail -n1)
new_cwd=$(printf '%s\n' "$log" | grep '^cwd=' | tail -n1)
expected='cmdline="C:\Steam\steam.exe"  -a "b c"'
[ "$new_cmdline" = "$expected" ] || fail "client command line: [$new_cmdline], expected [$expected]"
[ "$new_cwd" = 'cwd=C:\Steam' ] || fail "client directory: $new_cwd"
note "ok"
