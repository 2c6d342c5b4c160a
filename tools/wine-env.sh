# Shared by the scripts and the end-to-end tests: a booted Wine prefix and a virtual X display.
# Source it; it defines functions only.

# sorvella_boot_prefix DIR: makes DIR a booted Wine prefix, once (DIR/.ready marks it done).
sorvella_boot_prefix() {
    local prefix=$1
    [ -f "$prefix/.ready" ] && return 0
    rm -rf "$prefix"
    WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -w
    touch "$prefix/.ready"
}

# sorvella_start_display: starts Xvfb on a free display with a white root (so a window's shadow
# can be seen) and exports DISPLAY. Its pid is in SORVELLA_XVFB_PID.
sorvella_start_display() {
    local display_file i
    display_file=$(mktemp)
    Xvfb -displayfd 9 -screen 0 1024x768x24 -wr -nolisten tcp 9>"$display_file" >/dev/null 2>&1 &
    SORVELLA_XVFB_PID=$!
    for i in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.05
    done
    if [ ! -s "$display_file" ]; then
        rm -f "$display_file"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$display_file")"
    rm -f "$display_file"
}
