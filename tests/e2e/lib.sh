# Helpers for the end-to-end tests: each test runs the real Sorvella.exe in a Wine prefix and
# on an X display of its own, so tests can run side by side. Source it from a *_test.sh script:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup
#   steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
#   sorvella_start -user=alice
#   [ "$(wait_exit 20)" = 0 ] || fail "exit code"
#
# Environment (CTest sets it): SORVELLA_EXE, STANDIN_DIR, SORVELLA_SOURCE, SORVELLA_BUILD.
# Everything the test starts is stopped by the exit trap.

set -u
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export TZ=${TZ:-Asia/Shanghai}
STEAM_KEY='HKCU\Software\Valve\Steam'
TEST_NAME=$(basename "$0" .sh)
E2E_PIDS=()

fail() {
    echo "FAIL [$TEST_NAME]: $*" >&2
    report_state >&2
    exit 1
}

# report_state: what a failure message alone does not say: whether the last Sorvella started
# has ended and with which code, what Wine printed for it, and which windows are on screen.
report_state() {
    [ -n "${E2E_DIR:-}" ] || return 0
    if [ -n "${SORVELLA_PID:-}" ]; then
        if [ -f "$E2E_DIR/exit_code" ]; then
            echo "[$TEST_NAME] Sorvella ended with $(cat "$E2E_DIR/exit_code")"
        elif kill -0 "$SORVELLA_PID" 2>/dev/null; then
            echo "[$TEST_NAME] Sorvella is still running"
        else
            echo "[$TEST_NAME] Sorvella's start is gone without an exit code"
        fi
        [ -s "$E2E_DIR/sorvella.out" ] &&
            echo "[$TEST_NAME] Wine printed: $(tail -n 5 "$E2E_DIR/sorvella.out" | tr -d '\r' | tr '\n' '|')"
    fi
    local id names=""
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        names+="[$(xdotool getwindowname "$id" 2>/dev/null)] "
    done
    echo "[$TEST_NAME] visible windows: ${names:-none}"
}

note() { echo "[$TEST_NAME] $*"; }

source "${SORVELLA_SOURCE:?}/tools/wine-env.sh"

# The template prefix is booted once per build tree and copied for every test.
_template_prefix() {
    local template="$SORVELLA_BUILD/wine-template"
    (
        flock 9
        sorvella_boot_prefix "$template"
    ) 9>"$SORVELLA_BUILD/wine-template.lock"
    echo "$template"
}

e2e_setup() {
    : "${SORVELLA_EXE:?}" "${STANDIN_DIR:?}" "${SORVELLA_SOURCE:?}" "${SORVELLA_BUILD:?}"
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/sorvella-$TEST_NAME.XXXXXX")
    local template
    template=$(_template_prefix)
    export WINEPREFIX="$E2E_DIR/prefix"
    mkdir -p "$WINEPREFIX"
    # The Windows folder is large and never written by the tests: hard links keep the copy fast.
    # That holds only while Wine finds the prefix up to date: without the template's
    # .update-timestamp the first run of each test rewrote every DLL of the Windows folder in
    # place, through the links into the template and every other test's prefix, and a Wine
    # process starting in a test beside it now and then failed to load.
    cp -a "$template"/.update-timestamp "$template"/*.reg "$WINEPREFIX"/
    cp -a "$template/dosdevices" "$WINEPREFIX"/
    mkdir -p "$WINEPREFIX/drive_c"
    local entry
    for entry in "$template"/drive_c/*; do
        if [ "$(basename "$entry")" = windows ]; then
            cp -al "$entry" "$WINEPREFIX/drive_c/"
        else
            cp -a "$entry" "$WINEPREFIX/drive_c/"
        fi
    done
    trap e2e_cleanup EXIT

    # A display of our own, white like a desktop so the window's shadow shows, with a
    # compositor so layered windows blend as on Windows.
    sorvella_start_display || fail "Xvfb did not start"
    E2E_PIDS+=("$SORVELLA_XVFB_PID")
    xcompmgr >/dev/null 2>&1 &
    E2E_PIDS+=($!)

    wineserver -p
    # The first process of a prefix brings up Wine's services; do it before timing anything.
    wine cmd /c exit >/dev/null 2>&1
    [ "$template/drive_c/windows/system32/kernel32.dll" -nt "$template/.ready" ] &&
        fail "Wine updated the template's Windows folder through a test's prefix"
    note "prefix $WINEPREFIX display $DISPLAY"
}

e2e_cleanup() {
    local code=$?
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1; fi
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" >/dev/null 2>&1; done
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -w >/dev/null 2>&1; fi
    if [ "$code" = 0 ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_DIR"
    else
        echo "[$TEST_NAME] kept $E2E_DIR" >&2
    fi
    exit "$code"
}

# --- registry: HKCU\Software\Valve\Steam -------------------------------------------------

# Wine's reg tool says what went wrong on its standard output; Wine itself (a library that did not
# load, a lost server) says it only in its "err:" lines, which WINEDEBUG=-all hides. The reg runs
# keep those lines apart and a failure prints them. A run ended by Wine with an NTSTATUS whose low
# byte is 0 or 1 also reaches the shell as 1 (Wine keeps a nonzero status from reading as 0).
REG_WINEDEBUG=-all,err+all

# reg_set NAME TYPE DATA   (TYPE: REG_SZ, REG_EXPAND_SZ, REG_DWORD, ...)
reg_set() {
    local out err code
    err=$(mktemp)
    out=$(WINEDEBUG=$REG_WINEDEBUG wine reg add "$STEAM_KEY" /v "$1" /t "$2" /d "$3" /f 2>"$err")
    code=$?
    if [ "$code" != 0 ]; then
        local said
        said="$(printf '%s' "$out" | tr -d '\r' | tail -n2 | iconv -f GBK -t UTF-8 -c)"
        said+=" | Wine: $(tr -d '\r' <"$err" | tail -n5 | tr '\n' '|' | iconv -f GBK -t UTF-8 -c)"
        rm -f "$err"
        fail "reg add $1 ended with $code: $said"
    fi
    rm -f "$err"
}

# reg_get NAME: prints the value's data (UTF-8); nothing and status 1 when it is missing.
# A REG_DWORD prints as 0x....
reg_get() {
    # A run of Wine's reg tool either prints the value or ends with 1 after its own "reg: ..."
    # line (on standard output) saying the key or value is missing. Anything else is a run that
    # failed, never to be read as a missing value: the test fails and says what it printed.
    local raw err code line
    err=$(mktemp)
    raw=$(WINEDEBUG=$REG_WINEDEBUG wine reg query "$STEAM_KEY" /v "$1" 2>"$err")
    code=$?
    line=$(printf '%s\n' "$raw" | iconv -f GBK -t UTF-8 | tr -d '\r' | grep -E "^ +$1 +REG_" | head -n1)
    if [ "$code" = 0 ] && [ -n "$line" ]; then
        rm -f "$err"
        # reg query separates name, type and data by four blanks; the data's own blanks stay.
        printf '%s\n' "$line" | sed -E "s/^ +$1 +REG_[A-Z_]+( {4})?//"
        return 0
    fi
    if [ "$code" = 1 ] && printf '%s\n' "$raw" | tr -d '\r' | grep -q "^reg: "; then
        rm -f "$err"
        return 1
    fi
    local said
    said="$(printf '%s' "$raw" | tr -d '\r' | tail -n2 | iconv -f GBK -t UTF-8 -c) $(tr -d '\r' <"$err" | tail -n2 | iconv -f GBK -t UTF-8 -c)"
    rm -f "$err"
    fail "reg query $1 ended with $code: $said"
}

# reg_type NAME: prints REG_SZ, REG_DWORD, ...
reg_type() {
    wine reg query "$STEAM_KEY" /v "$1" 2>/dev/null | tr -d '\r' | grep -E "^ +$1 +REG_" | head -n1 |
        sed -E "s/^ +$1 +(REG_[A-Z_]+).*/\1/"
}

reg_delete() { wine reg delete "$STEAM_KEY" /v "$1" /f >/dev/null 2>&1; }

# reg_export FILE: the whole Steam key, for before/after comparisons.
reg_export() {
    wine reg export "$STEAM_KEY" "$(winepath -w "$1")" /y >/dev/null 2>&1 || : >"$1"
}

# --- the Steam directory and the stand-in client ------------------------------------------

# steam_dir_create [VDF_FILE]: C:\Steam with config\loginusers.vdf (when given) and the
# stand-in steam.exe; sets SteamPath and SteamExe. Exports STEAM_DIR_UNIX and STEAM_DIR_WIN.
steam_dir_create() {
    export STEAM_DIR_WIN='C:\Steam'
    export STEAM_DIR_UNIX="$WINEPREFIX/drive_c/Steam"
    mkdir -p "$STEAM_DIR_UNIX/config"
    cp "$STANDIN_DIR/steam.exe" "$STEAM_DIR_UNIX/steam.exe"
    if [ $# -ge 1 ] && [ -n "$1" ]; then cp "$1" "$STEAM_DIR_UNIX/config/loginusers.vdf"; fi
    reg_set SteamPath REG_SZ "$STEAM_DIR_WIN"
    reg_set SteamExe REG_SZ "$STEAM_DIR_WIN\\steam.exe"
}

# start_standin [UNIX_DIR]: starts a stand-in steam.exe (copied there when missing) and waits
# until it has written its log line.
start_standin() {
    local dir=${1:-$STEAM_DIR_UNIX}
    mkdir -p "$dir"
    [ -f "$dir/steam.exe" ] || cp "$STANDIN_DIR/steam.exe" "$dir/steam.exe"
    local before=0
    [ -f "$dir/steam-launch.log" ] && before=$(grep -c '^pid=' "$dir/steam-launch.log")
    (cd "$dir" && exec wine ./steam.exe >/dev/null 2>&1) &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 200); do
        [ -f "$dir/steam-launch.log" ] && [ "$(grep -c '^pid=' "$dir/steam-launch.log")" -gt "$before" ] && return 0
        sleep 0.05
    done
    fail "stand-in steam.exe did not start in $dir"
}

# standin_log [UNIX_DIR]: what the stand-in clients started there recorded (the stand-in writes
# UTF-8).
standin_log() {
    local dir=${1:-$STEAM_DIR_UNIX}
    [ -f "$dir/steam-launch.log" ] && cat "$dir/steam-launch.log"
}

# proclist: "pid<TAB>exe" lines of the prefix's Windows processes. The lister always lists
# itself, so an empty answer means its run failed.
proclist() {
    local out
    out=$(wine "$STANDIN_DIR/proclist.exe" 2>/dev/null | tr -d '\r')
    [ -n "$out" ] || fail "the process lister answered nothing"
    printf '%s\n' "$out"
}

# kill_windows_processes NAME: ends every process of that exe name in the prefix, by pid.
kill_windows_processes() {
    local pid
    for pid in $(proclist | awk -F'\t' -v n="$1" 'tolower($2) == tolower(n) {print $1}'); do
        wine taskkill /f /pid "$pid" >/dev/null 2>&1
    done
}

# count_processes NAME: how many Windows processes have that exe name (case-insensitive).
count_processes() { proclist | awk -F'\t' -v n="$1" 'tolower($2) == tolower(n)' | wc -l; }

# --- Sorvella itself -----------------------------------------------------------------------

# sorvella_start ARGS...: starts Sorvella.exe in the background; SORVELLA_PID is the pid of the
# shell that waits for it and records its exit code.
sorvella_start() {
    cp "$SORVELLA_EXE" "$E2E_DIR/Sorvella.exe"
    rm -f "$E2E_DIR/exit_code"
    (
        cd "$E2E_DIR" || exit 1
        wine ./Sorvella.exe "$@" >"$E2E_DIR/sorvella.out" 2>&1
        echo $? >"$E2E_DIR/exit_code.tmp"
        mv "$E2E_DIR/exit_code.tmp" "$E2E_DIR/exit_code"
    ) &
    SORVELLA_PID=$!
    E2E_PIDS+=($SORVELLA_PID)
}

# wait_exit [SECS]: waits for Sorvella to end and prints its exit code ("timeout" if it does not).
wait_exit() {
    local secs=${1:-20} i
    for i in $(seq $((secs * 10))); do
        if [ -f "$E2E_DIR/exit_code" ]; then
            cat "$E2E_DIR/exit_code"
            return 0
        fi
        sleep 0.1
    done
    echo timeout
}

# is_running: whether Sorvella still runs.
is_running() { [ ! -f "$E2E_DIR/exit_code" ] && kill -0 "$SORVELLA_PID" 2>/dev/null; }

# wait_window TITLE [SECS]: prints the X id of the visible top-level window with that exact title.
wait_window() {
    local title=$1 secs=${2:-20} i id
    for i in $(seq $((secs * 10))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# window_visible TITLE: whether such a window is visible right now.
window_visible() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)" ]; }

# window_geometry WIN: sets WX WY WW WH.
window_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# click_at WIN X Y: left click at window-relative coordinates.
click_at() {
    window_geometry "$1"
    xdotool mousemove $((WX + $2)) $((WY + $3)) sleep 0.1 mousedown 1 sleep 0.05 mouseup 1
}

# close_window WIN: WM_CLOSE through the system menu's Alt+F4.
close_window() { xdotool key --window "$1" alt+F4; }

# press_key WIN KEY: a key to a window (e.g. Return, Escape).
press_key() { xdotool key --window "$1" "$2"; }

screenshot() { import -window root "$1"; }

# pixel FILE X Y: prints the pixel as RRGGBB (screen coordinates).
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -oE '#[0-9A-F]{6}' | head -n1 | tr -d '#'
}
