#!/usr/bin/env bash
# The switch waits on the stopped client itself: a client that is gone at once is replaced at
# once, not after a fixed 500 ms. Both moments come from the system's own records: the old
# client's exit time (a watcher waits on it) and the new client's creation time (it logs it).
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"

start_standin
old_pid=$(standin_log | sed -n 's/^pid=//p' | tail -n1)
watch="$E2E_DIR/exittime.out"
(wine "$STANDIN_DIR/exittime.exe" "$old_pid" >"$watch" 2>/dev/null) &
E2E_PIDS+=($!)
for i in $(seq 200); do
    grep -q '^watching' "$watch" 2>/dev/null && break
    sleep 0.05
done
grep -q '^watching' "$watch" || fail "the watcher did not start"

sorvella_start -user=alice
[ "$(wait_exit 30)" = 0 ] || fail "exit code"
for i in $(seq 100); do
    [ "$(standin_log | grep -c '^created=')" -ge 2 ] && grep -q '^exited=' "$watch" && break
    sleep 0.05
done
exited=$(sed -n 's/^exited=//p' "$watch" | tr -d '\r')
created=$(standin_log | sed -n 's/^created=//p' | tail -n1)
[ -n "$exited" ] && [ -n "$created" ] || fail "no times: exited [$exited], created [$created]"
# 100-ns units. The old fixed wait put at least 500 ms between the two; the new client now
# follows as soon as the switch has looked again and written its two values.
gap_ms=$(((created - exited) / 10000))
note "new client created ${gap_ms} ms after the old one ended"
[ "$gap_ms" -ge 0 ] || fail "the new client was created before the old one ended (${gap_ms} ms)"
[ "$gap_ms" -lt 400 ] || fail "the new client came ${gap_ms} ms after the old one ended: well before 500 ms expected"
note "ok"
