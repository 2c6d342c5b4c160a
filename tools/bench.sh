#!/usr/bin/env bash
# Measures Sorvella against its floors under Wine and prints five figures with their goals:
#   1. start-up: process creation until the main window is visible, against an empty window
#   2. a switch (-user=) from a running client: creation until the new client process runs,
#      against the start of a program that does nothing; the client's own shutdown (from the
#      request to quit to its end, which no switcher can shorten) is reported beside it and
#      subtracted for the goal; and the time from the old client's end to the new one's start
#   3. loading accounts: time per account at 100 / 10,000 / 100,000 accounts, and the JSON
#      reader against RapidJSON's DOM parse of the same text
#   4. the stripped 32-bit product's size, and the peak working set with 10,000 accounts
#   5. start-up with 10,000 and 100,000 accounts, against the same empty window
#   6. start-up with the accounts' pictures: 100 accounts with an avatar each, and 10,000
#      accounts of which 100 have one, against the same empty window
# Every figure is a ratio of two things measured side by side in this run. Nothing here fails
# on a figure; the script fails only when it cannot build or run what it measures.
# Usage: tools/bench.sh [runs]   (start-ups and switches per program; default 15)
# SORVELLA_BENCH_BUILD / SORVELLA_BENCH_BUILD32 name build trees to use as they are (no build).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh" || exit 1
runs=${1:-15}

build64=${SORVELLA_BENCH_BUILD:-}
build32=${SORVELLA_BENCH_BUILD32:-}
if [ -z "$build64" ] || [ -z "$build32" ]; then
    "$root/tools/build.sh" win32 win64 || exit 1
    build64=${build64:-$root/build/win64}
    build32=${build32:-$root/build/win32}
fi
for f in "$build64/Sorvella.exe" "$build64/bench/launch_timer.exe" "$build64/bench/load_accounts.exe" \
    "$build64/standin/steam.exe" "$build32/Sorvella.exe"; do
    [ -f "$f" ] || { echo "bench: $f is missing" >&2; exit 1; }
done

# The floors are built as the product is: static, stripped, GUI subsystem, optimised for size.
floor="$build64/bench/floor"
mkdir -p "$floor"
for name in empty_window do_nothing min_switch; do
    x86_64-w64-mingw32-g++-posix -std=c++17 -Os -mwindows -static -s -ffunction-sections -fdata-sections \
        -Wl,--gc-sections -o "$floor/$name.exe" "$root/bench/floor/$name.cpp" || exit 1
done

export WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 TZ=Asia/Shanghai
source "$root/tools/wine-env.sh"
export WINEPREFIX="$root/build/wine-bench"
sorvella_boot_prefix "$WINEPREFIX"
sorvella_start_display || { echo "bench: Xvfb did not start" >&2; exit 1; }
cleanup() {
    wineserver -k >/dev/null 2>&1
    kill "$SORVELLA_XVFB_PID" >/dev/null 2>&1
}
trap cleanup EXIT
wineserver -p
wine cmd /c exit >/dev/null 2>&1

# C:\bench holds the programs, C:\BenchSteam a Steam directory with the stand-in client.
bench_dir="$WINEPREFIX/drive_c/bench"
steam_dir="$WINEPREFIX/drive_c/BenchSteam"
rm -rf "$bench_dir" "$steam_dir"
mkdir -p "$bench_dir" "$steam_dir/config"
cp "$build64/Sorvella.exe" "$build64/bench/launch_timer.exe" "$build64/bench/load_accounts.exe" \
    "$floor/empty_window.exe" "$floor/do_nothing.exe" "$floor/min_switch.exe" "$bench_dir/"
cp "$build64/standin/steam.exe" "$steam_dir/"
cp "$root/tests/fixtures/demo/loginusers.vdf" "$steam_dir/config/"
key='HKCU\Software\Valve\Steam'
wine reg add "$key" /v SteamPath /t REG_SZ /d 'C:\BenchSteam' /f >/dev/null 2>&1
wine reg add "$key" /v SteamExe /t REG_SZ /d 'C:\BenchSteam\steam.exe' /f >/dev/null 2>&1

out="$root/build/bench-output.txt"
: >"$out"
run() { # prints the program's output and keeps it for the summary
    wine "$@" 2>&1 | tr -d '\r' | tee -a "$out"
}
figure() { awk -v n="$1" '$1 == "figure" && $2 == n {v = $3} END {print v}' "$out"; }

echo "== 1. start-up: Sorvella (demo accounts) | empty 272x215 window, $runs runs each"
run 'C:\bench\launch_timer.exe' startup "$runs" 'Sorvella V1.4' 'C:\bench\Sorvella.exe' SorvellaFloor \
    'C:\bench\empty_window.exe'
echo
echo "== 2. switch: Sorvella -user= until the new client runs | a do-nothing program | a minimal switcher,"
echo "   $runs runs each"
run 'C:\bench\launch_timer.exe' switch "$runs" 'C:\BenchSteam' 'C:\bench\Sorvella.exe' -user=bench_user \
    'C:\bench\do_nothing.exe' 'C:\bench\min_switch.exe'
echo
echo "== 3. loading accounts"
run 'C:\bench\load_accounts.exe'
echo
echo "== 4. size and memory"
size=$(stat -c %s "$build32/Sorvella.exe")
echo "figure product_bytes $size" >>"$out"
echo "32-bit product $build32/Sorvella.exe: $size bytes"
echo "Sorvella with the demo accounts:"
run 'C:\bench\launch_timer.exe' memory 'Sorvella V1.4' 'C:\bench\Sorvella.exe'
demo_peak=$(figure peak_working_set_kb)
write_accounts() { # COUNT: a loginusers.vdf of COUNT accounts in the bench's Steam directory
python3 - "$steam_dir/config/loginusers.vdf" "$1" <<'EOF'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write('"users"\n{\n')
    for i in range(count):
        f.write('\t"%d"\n\t{\n' % (76561198000000000 + i))
        f.write('\t\t"AccountName"\t\t"player_%d"\n' % i)
        f.write('\t\t"PersonaName"\t\t"%s%d"\n' % ("玩家" if i % 3 == 0 else "Player ", i))
        for k, v in (("RememberPassword", "1"), ("WantsOfflineMode", "0"), ("SkipOfflineModeWarning", "0"),
                     ("AllowAutoLogin", "1"), ("MostRecent", "1" if i == count - 1 else "0"),
                     ("Timestamp", str(1600000000 + i))):
            f.write('\t\t"%s"\t\t"%s"\n' % (k, v))
        f.write('\t}\n')
    f.write('}\n')
EOF
}
write_accounts 10000
accounts_10000_bytes=$(stat -c %s "$steam_dir/config/loginusers.vdf")
echo "Sorvella with 10,000 accounts ($accounts_10000_bytes bytes):"
run 'C:\bench\launch_timer.exe' memory 'Sorvella V1.4' 'C:\bench\Sorvella.exe'
sorvella_peak=$(figure peak_working_set_kb)
echo "the empty window, for comparison:"
run 'C:\bench\launch_timer.exe' memory SorvellaFloor 'C:\bench\empty_window.exe'
floor_peak=$(figure peak_working_set_kb)
echo
many_runs=$(((runs + 2) / 3))
echo "== 5. start-up with many accounts | empty window, $many_runs runs each"
for count in 10000 100000; do
    write_accounts "$count"
    echo "$count accounts ($(stat -c %s "$steam_dir/config/loginusers.vdf") bytes):"
    # Its figures are named apart, so that figure 1 keeps the demo accounts' start-up.
    wine 'C:\bench\launch_timer.exe' startup "$many_runs" 'Sorvella V1.4' 'C:\bench\Sorvella.exe' SorvellaFloor \
        'C:\bench\empty_window.exe' 2>&1 | tr -d '\r' | sed "s/^figure startup_/figure startup_${count}_/" |
        tee -a "$out"
done
cp "$root/tests/fixtures/demo/loginusers.vdf" "$steam_dir/config/"

# --- 6. the accounts' pictures ------------------------------------------------------------------
# Steam's avatar cache with the last 100 accounts' pictures (184 x 184, the demo's drawings in
# turn); the last account, preselected, is one of them, so its picture is read and decoded
# before the window shows. The open list is not part of a start-up.
write_avatars() { # COUNT: the avatars of accounts COUNT-100 .. COUNT-1 as write_accounts keys them
    local cache="$steam_dir/config/avatarcache" demo=("$root"/tests/fixtures/demo/avatarcache/*.png) i
    rm -rf "$cache"
    mkdir -p "$cache"
    for ((i = $1 - 100; i < $1; i++)); do
        cp "${demo[$((i % ${#demo[@]}))]}" "$cache/$((76561198000000000 + i)).png"
    done
}
echo
echo "== 6. start-up with the accounts' pictures | empty window, $runs runs each"
for count in 100 10000; do
    write_accounts "$count"
    write_avatars "$count"
    echo "$count accounts, 100 with a picture:"
    wine 'C:\bench\launch_timer.exe' startup "$runs" 'Sorvella V1.4' 'C:\bench\Sorvella.exe' SorvellaFloor \
        'C:\bench\empty_window.exe' 2>&1 | tr -d '\r' | sed "s/^figure startup_/figure startup_avatars_${count}_/" |
        tee -a "$out"
done
rm -rf "$steam_dir/config/avatarcache"
cp "$root/tests/fixtures/demo/loginusers.vdf" "$steam_dir/config/"

# --- summary -------------------------------------------------------------------------------
ratio_line() { # LABEL VALUE GOAL
    if [ -n "$3" ]; then printf '%-70s %-24s goal %s\n' "$1" "$2" "$3"; else printf '%-70s %s\n' "$1" "$2"; fi
}
load_flat=$(figure load_per_account_growth)
load_ratio=$(figure reader_vs_rapidjson)
echo
echo "== summary (Wine $(wine --version 2>/dev/null), $(nproc) cores, $(date -u +%Y-%m-%d))"
ratio_line "1. start-up / empty window (medians $(figure startup_ms) / $(figure startup_floor_ms) ms)" \
    "$(figure startup_ratio)x" "<= 1.3x"
ratio_line "2. switch from a running client / do-nothing start ($(figure switch_ms) / $(figure switch_floor_ms) ms)" \
    "$(figure switch_ratio)x" ""
ratio_line "   the client's own shutdown (request to its end), within the switch" "$(figure switch_client_shutdown_ms) ms" ""
ratio_line "   the switch less the client's shutdown / do-nothing start ($(figure switch_net_ms) ms)" \
    "$(figure switch_net_ratio)x" "<= 1.5x"
ratio_line "   the same against a minimal switcher ($(figure switch_minimal_ms) ms)" \
    "$(figure switch_vs_minimal_ratio)x" ""
ratio_line "   old client's end to new client's start" "$(figure switch_end_to_start_ms) ms" ""
ratio_line "3a. load: per-account time, 100,000 vs 10,000 accounts" "${load_flat:-?}x" "flat (about 1x)"
ratio_line "    the same, 100,000 vs 100 accounts" "$(figure load_per_account_growth_100)x" "flat (about 1x)"
ratio_line "3b. load: JsonReader / RapidJSON DOM parse, 10,000 accounts" "$(figure reader_vs_rapidjson_10000)x" \
    "<= 1.2x"
ratio_line "    the same, 100,000 accounts" "${load_ratio:-?}x" "<= 1.2x"
ratio_line "4a. stripped 32-bit product" "$size bytes ($((size / 1024)) KB)" "<= 204800 bytes (200 KB)"
ratio_line "4b. peak working set, 10,000 accounts" "${sorvella_peak:-?} KB" ""
ratio_line "    of it above the demo accounts' / the file's size" \
    "$((${sorvella_peak:-0} - ${demo_peak:-0})) KB / $((accounts_10000_bytes / 1024)) KB" "one copy of the file alive"
ratio_line "    the demo accounts / the empty window" "${demo_peak:-?} KB / ${floor_peak:-?} KB" ""
ratio_line "5. start-up, 10,000 accounts / empty window ($(figure startup_10000_ms) / $(figure startup_10000_floor_ms) ms)" \
    "$(figure startup_10000_ratio)x" "<= 1.5x"
ratio_line "   start-up, 100,000 accounts / empty window ($(figure startup_100000_ms) / $(figure startup_100000_floor_ms) ms)" \
    "$(figure startup_100000_ratio)x" "<= 3x"
ratio_line "6. start-up, 100 accounts with pictures / empty window ($(figure startup_avatars_100_ms) / $(figure startup_avatars_100_floor_ms) ms)" \
    "$(figure startup_avatars_100_ratio)x" "<= 1.3x"
ratio_line "   start-up, 10,000 accounts, 100 with pictures / empty window ($(figure startup_avatars_10000_ms) / $(figure startup_avatars_10000_floor_ms) ms)" \
    "$(figure startup_avatars_10000_ratio)x" "as 5. without pictures"
echo "(raw output: $out)"
