#!/usr/bin/env bash
# Builds Sorvella and runs it under Wine against the demo Steam set-up: a private prefix whose
# HKCU\Software\Valve\Steam names a demo Steam directory with a loginusers.vdf of four accounts,
# laid out as this year's Steam client writes it (AutoLogin marks the account signed in last),
# their avatars in config\avatarcache (drawn by tools/make-avatars.py) and a stand-in steam.exe,
# already "running" when Sorvella starts.
#
#   tools/run.sh                     opens the window (on a virtual display when there is none:
#                                    then a screenshot is saved and its path printed)
#   tools/run.sh -- -user=NAME ...   arguments after -- go to Sorvella; afterwards prints
#                                    AutoLoginUser, RememberPassword, the command line the
#                                    stand-in client was started with, whom it signed in and
#                                    the values the switch changed in Steam's files
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh" || exit 1
SORVELLA_TARGETS="Sorvella standin_steam" "$root/tools/build.sh" win64 || exit 1

[ "${1:-}" = "--" ] && shift

export WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 TZ=${TZ:-Asia/Shanghai}
source "$root/tools/wine-env.sh"
export WINEPREFIX="$root/build/wine-demo"
key='HKCU\Software\Valve\Steam'
[ -f "$WINEPREFIX/.ready" ] || echo "run: preparing the demo Wine prefix (once)"
sorvella_boot_prefix "$WINEPREFIX"

pids=()
headless=0
if [ -z "${DISPLAY:-}" ] || ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    headless=1
    sorvella_start_display || { echo "run: Xvfb did not start" >&2; exit 1; }
    pids+=("$SORVELLA_XVFB_PID")
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
fi
cleanup() {
    wineserver -k >/dev/null 2>&1
    local pid
    for pid in "${pids[@]}"; do kill "$pid" >/dev/null 2>&1; done
}
trap cleanup EXIT
wineserver -p

# The demo Steam directory, laid anew for every run. SteamPath and SteamExe are written the
# way the Steam client writes them: lower case with forward slashes.
steam_unix="$WINEPREFIX/drive_c/Program Files (x86)/Steam"
rm -rf "$steam_unix"
mkdir -p "$steam_unix/config"
cp "$root/tests/fixtures/demo/loginusers.vdf" "$steam_unix/config/"
# Today's client asks "Who's playing?" when config.vdf says so: the demo does.
cp "$root/tests/fixtures/today/config.vdf" "$steam_unix/config/"
cp -r "$root/tests/fixtures/demo/avatarcache" "$steam_unix/config/"
cp "$root/build/win64/standin/steam.exe" "$steam_unix/steam.exe"
wine reg add "$key" /v SteamPath /t REG_SZ /d "c:/program files (x86)/steam" /f >/dev/null 2>&1
wine reg add "$key" /v SteamExe /t REG_SZ /d "c:/program files (x86)/steam/steam.exe" /f >/dev/null 2>&1
wine reg delete "$key" /v AutoLoginUser /f >/dev/null 2>&1
wine reg delete "$key" /v RememberPassword /f >/dev/null 2>&1

# A client that is already running, so that a switch has one to stop.
(cd "$steam_unix" && exec wine ./steam.exe >/dev/null 2>&1) &
for _ in $(seq 100); do [ -s "$steam_unix/steam-launch.log" ] && break; sleep 0.1; done

visible_titles() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do xdotool getwindowname "$id"; done | sort -u
}

if [ $# -gt 0 ]; then echo "run: Sorvella.exe $(printf '%q ' "$@")"; else echo "run: Sorvella.exe"; fi
(cd "$root/build/win64" && exec wine ./Sorvella.exe "$@") &
sorvella=$!

if [ "$headless" = 1 ]; then
    shot="$root/build/run-screenshot.png"
    window=""
    for _ in $(seq 150); do
        kill -0 "$sorvella" 2>/dev/null || break
        window=$(xdotool search --onlyvisible --name '^Sorvella V1.4$' 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if kill -0 "$sorvella" 2>/dev/null; then
        sleep 1
        import -window root "$shot"
        echo "run: no display here, so Sorvella ran on a virtual one. Showing: $(visible_titles | paste -sd ',' -)"
        echo "run: screenshot saved to $shot"
        if [ -n "$window" ]; then
            xdotool key --window "$window" alt+F4 2>/dev/null
            for _ in $(seq 50); do kill -0 "$sorvella" 2>/dev/null || break; sleep 0.1; done
        fi
    fi
fi
wait "$sorvella"
echo "run: Sorvella exited with code $?"

value() {
    wine reg query "$key" /v "$1" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
        sed -nE "s/^ +$1 +(REG_[A-Z_]+) +(.*)$/\\2 (\\1)/p"
}
echo "AutoLoginUser:    $(value AutoLoginUser)"
echo "RememberPassword: $(value RememberPassword)"
starts=$(grep -c '^cmdline=' "$steam_unix/steam-launch.log" 2>/dev/null)
if [ "${starts:-0}" -gt 1 ]; then
    echo "Steam client started by Sorvella:"
    grep -E '^(cmdline|cwd|signin|chooser|offline)=' "$steam_unix/steam-launch.log" | tail -n 3 | sed 's/^/  /'
    for file in loginusers config; do
        [ -f "$steam_unix/config/$file.vdf.sorvella.bak" ] || continue
        echo "Changed in config\\$file.vdf (the file as it was is beside it, $file.vdf.sorvella.bak):"
        python3 "$root/tests/e2e/vdf_changes.py" "$steam_unix/config/$file.vdf.sorvella.bak" \
            "$steam_unix/config/$file.vdf" | sed 's/^/  /'
    done
else
    echo "Steam client: not restarted (the demo client is still the one started before Sorvella)"
fi
