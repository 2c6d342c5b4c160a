#!/usr/bin/env bash
# Measures Sorvella against its floors under Wine and prints every figure beside its goal:
#   0. where a start-up goes: the system libraries the product imports and those it loads on first
#      use of an action, each timed in fresh processes (bench/startup_stages libraries); then
#      (0b) the stages of a start-up inside one process: GDI+ and the font, the window and its
#      controls, the file and the picker, showing and the first paint (bench/startup_stages)
#   1. start-ups, from process creation until the main window is visible, each right after a
#      start of a window that starts GDI+ and draws its caption and of an empty 272x215 window
#      (the floors), medians of RUNS: the demo accounts, 10,000
#      and 100,000 generated accounts, and four hostile files of the 100,000-account file's size
#      (bench/AccountFiles.h): one 24 MB run of Chinese characters in a field the window does not
#      show, 100,000 keys colliding under the reader's old index, 100,000 accounts sharing one
#      AccountName, accounts nested as deep as the reader allows
#   2. a switch (-user=) from a running client: creation until the new client process runs,
#      against a minimal switcher that takes every step a switch takes with Steam's files
#      (bench/floor/min_switch.cpp) and against the start of a program that does nothing; the
#      client's own shutdown (from the request to quit to its end, which no switcher can shorten)
#      is reported beside each and subtracted for the goal; and the time from the old client's
#      end to the new one's start
#   3. loading accounts inside one process: time per account at 100 / 10,000 / 100,000 accounts,
#      and our reader against RapidJSON's DOM parse of the same text
#   4. the stripped 32-bit product's size; the peak working set with the demo accounts and with
#      100,000 accounts, against the empty window's
#      and the notification-area resident's private memory while idle (after start and after its
#      menu was opened once) against the main window's with the demo accounts
#   5. start-up with the accounts' pictures: 100 accounts with an avatar each, and 10,000
#      accounts of which 100 have one, against the same empty window
#   6. the account menu with its game submenus over 2,000 installed games in 2 libraries and two
#      accounts with 5 MB of play times each (bench/game_menu): the longest the window does not
#      answer from the right-click until the games are shown, first menu and another account's,
#      and the full read on its own thread
# Every figure is a ratio of things measured side by side in this run. Nothing here fails on a
# figure: the summary names the misses. The script fails only when it cannot build or run what it
# measures.
# Usage: tools/bench.sh [runs]   (start-ups and switches per program; default 9)
# SORVELLA_BENCH_BUILD / SORVELLA_BENCH_BUILD32 name build trees to use as they are (no build).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh" || exit 1
runs=${1:-9}

build64=${SORVELLA_BENCH_BUILD:-}
build32=${SORVELLA_BENCH_BUILD32:-}
if [ -z "$build64" ] || [ -z "$build32" ]; then
    "$root/tools/build.sh" win32 win64 || exit 1
    build64=${build64:-$root/build/win64}
    build32=${build32:-$root/build/win32}
fi
for f in "$build64/Sorvella.exe" "$build64/bench/launch_timer.exe" "$build64/bench/load_accounts.exe" \
    "$build64/bench/make_vdf.exe" "$build64/bench/startup_stages.exe" "$build64/standin/steam.exe" \
    "$build32/Sorvella.exe"; do
    [ -f "$f" ] || { echo "bench: $f is missing" >&2; exit 1; }
done

# The floors are built as the product is: static, stripped, GUI subsystem, optimised for size.
floor="$build64/bench/floor"
mkdir -p "$floor"
for name in empty_window do_nothing min_switch gdiplus_window; do
    x86_64-w64-mingw32-g++-posix -std=c++17 -Os -mwindows -static -s -ffunction-sections -fdata-sections \
        -finput-charset=UTF-8 -Wl,--gc-sections -o "$floor/$name.exe" "$root/bench/floor/$name.cpp" -lgdiplus || exit 1
done
# The library loader is a console program with wmain.
x86_64-w64-mingw32-g++-posix -std=c++17 -Os -municode -static -s -o "$floor/load_libraries.exe" \
    "$root/bench/floor/load_libraries.cpp" || exit 1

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

# C:\bench holds the programs, C:\BenchSteam a Steam directory with the demo accounts and the
# stand-in client, C:\BenchAccounts\NAME one Steam directory per generated file.
bench_dir="$WINEPREFIX/drive_c/bench"
steam_dir="$WINEPREFIX/drive_c/BenchSteam"
accounts_dir="$WINEPREFIX/drive_c/BenchAccounts"
rm -rf "$bench_dir" "$steam_dir" "$accounts_dir"
mkdir -p "$bench_dir" "$steam_dir/config" "$accounts_dir"
cp "$build64/Sorvella.exe" "$build64/bench/launch_timer.exe" "$build64/bench/load_accounts.exe" \
    "$build64/bench/resident_memory.exe" "$build64/bench/game_menu.exe" \
    "$build64/bench/make_vdf.exe" "$build64/bench/startup_stages.exe" "$floor/empty_window.exe" \
    "$floor/do_nothing.exe" "$floor/min_switch.exe" "$floor/gdiplus_window.exe" "$floor/load_libraries.exe" \
    "$bench_dir/"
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

make_file() { # NAME KIND COUNT [SIZE]: C:\BenchAccounts\NAME\config\loginusers.vdf
    mkdir -p "$accounts_dir/$1/config"
    wine 'C:\bench\make_vdf.exe' "$2" "C:\\BenchAccounts\\$1\\config\\loginusers.vdf" "$3" ${4:-} 2>&1 | tr -d '\r' |
        sed 's/^/  /'
    echo "figure file_bytes_$1 $(stat -c %s "$accounts_dir/$1/config/loginusers.vdf")" >>"$out"
}
echo "== the generated files"
make_file accounts_10000 normal 10000
make_file accounts_100000 normal 100000
size=$(figure file_bytes_accounts_100000)
make_file long_run long-run 1000 "$size"
make_file colliding_keys colliding-keys 100000 "$size"
make_file shared_name shared-name 100000 "$size"
make_file deep_nesting deep-nesting 0 "$size"
# Steam's avatar cache with the last 100 accounts' pictures (184 x 184, the demo's drawings in
# turn); the last account, preselected, is one of them, so its picture is read and decoded before
# the window shows. The open list is not part of a start-up.
add_avatars() { # NAME COUNT
    local cache="$accounts_dir/$1/config/avatarcache" demo=("$root"/tests/fixtures/demo/avatarcache/*.png) i
    mkdir -p "$cache"
    for ((i = $2 - 100; i < $2; i++)); do
        cp "${demo[$((i % ${#demo[@]}))]}" "$cache/$((76561198000000000 + i)).png"
    done
}
make_file avatars_100 normal 100
add_avatars avatars_100 100
make_file avatars_10000 normal 10000
add_avatars avatars_10000 10000
echo

hostile="long_run colliding_keys shared_name deep_nesting"
echo "== 0. system libraries: the product's imports, then those it loads on first use (fresh processes)"
run 'C:\bench\startup_stages.exe' libraries 'C:\bench\Sorvella.exe' 'C:\bench\load_libraries.exe' "$runs" |
    grep -v '^figure' || true
echo
echo "== 0b. a start-up's stages inside one process (bench/startup_stages): the process's first round,"
echo "   then medians of later rounds at each size"
run 'C:\bench\startup_stages.exe' | grep -v '^figure' || true
echo
echo "== 1. start-ups: window drawn with GDI+ | empty 272x215 window | Sorvella, one right after the other,"
echo "   $runs rounds"
variants=(demo 'C:\BenchSteam')
for name in accounts_10000 accounts_100000 $hostile avatars_100 avatars_10000; do
    variants+=("$name" "C:\\BenchAccounts\\$name")
done
run 'C:\bench\launch_timer.exe' startups "$runs" 'C:\bench\Sorvella.exe' 'Sorvella V1.4' 'C:\bench\empty_window.exe' \
    SorvellaFloor -drawn 'C:\bench\gdiplus_window.exe' 'Sorvella V1.4' "${variants[@]}" | grep -v '^round' || true
wine reg add "$key" /v SteamPath /t REG_SZ /d 'C:\BenchSteam' /f >/dev/null 2>&1
echo
echo "== 2. switch: Sorvella -user= until the new client runs | a do-nothing program | a minimal switcher,"
echo "   $runs runs each"
run 'C:\bench\launch_timer.exe' switch "$runs" 'C:\BenchSteam' 'C:\bench\Sorvella.exe' -user=bench_user \
    'C:\bench\do_nothing.exe' 'C:\bench\min_switch.exe' | grep -v '^run' || true
echo
echo "== 3. loading accounts inside one process"
run 'C:\bench\load_accounts.exe'
echo
echo "== 4. size and memory"
product_bytes=$(stat -c %s "$build32/Sorvella.exe")
echo "32-bit product $build32/Sorvella.exe: $product_bytes bytes"
peak() { # NAME TITLE EXE: the peak working set in KB, kept as figure peak_kb_NAME
    local value
    value=$(wine 'C:\bench\launch_timer.exe' memory "$2" "$3" 2>&1 | tr -d '\r' |
        awk '$1 == "figure" && $2 == "peak_working_set_kb" {print $3}')
    echo "figure peak_kb_$1 ${value:-}" >>"$out"
    echo "$1: ${value:-?} KB"
}
peak empty_window SorvellaFloor 'C:\bench\empty_window.exe'
peak demo 'Sorvella V1.4' 'C:\bench\Sorvella.exe'
wine reg add "$key" /v SteamPath /t REG_SZ /d 'C:\BenchAccounts\accounts_100000' /f >/dev/null 2>&1
peak accounts_100000 'Sorvella V1.4' 'C:\bench\Sorvella.exe'
wine reg add "$key" /v SteamPath /t REG_SZ /d 'C:\BenchSteam' /f >/dev/null 2>&1
echo "-- the notification-area resident idle, private memory, demo accounts"
run 'C:\bench\resident_memory.exe' 'C:\bench\Sorvella.exe'
echo
echo "== 6. the account menu with the game submenus: 2,000 installed games in 2 libraries, 5 MB play times"
run 'C:\bench\game_menu.exe' 2000 2 | grep -v '^figure' || true

# --- summary -------------------------------------------------------------------------------
# Where a missed figure's time goes, from what this run measured beside it.
reason_of() {
    local stages
    stages="Sorvella's page beyond that, stage by stage in one process (section 0b, 100 accounts,"
    stages+=" later rounds): the hidden window and its controls $(figure stages_window_ms_100) ms, the file"
    stages+=" and the picker $(figure stages_load_ms_100) + $(figure stages_picker_ms_100) ms, showing and"
    stages+=" the first paint $(figure stages_show_ms_100) ms; a process's first window also starts the"
    stages+=" display driver (first round: $(figure stages_first_window_ms) ms for the window), which the"
    stages+=" floors pay as well"
    case $1 in
        "1. start-up, demo"* | "   demo accounts / window drawn"*)
            echo "the floor drawn with GDI+ alone takes $(figure startup_drawn_floor_ratio)x the empty window" \
                "(gdiplus.dll and what it brings: $(figure library_ms_gdiplus.dll) ms in section 0); $stages" ;;
        "   10,000"*)
            echo "the demo accounts' start-up and the file: 10,000 accounts load in" \
                "$(figure stages_load_ms_10000) ms and fill the picker in $(figure stages_picker_ms_10000) ms" \
                "(section 0b, later rounds); the demo accounts are $(figure startup_demo_ratio)x in this run" ;;
        "   100,000"*)
            echo "the load of a 24 MB file before the first frame: $(figure stages_load_ms_100000) ms, and" \
                "$(figure stages_picker_ms_100000) ms to fill the picker (section 0b, later rounds; section 3:" \
                "parse and list, first touches of new memory)" ;;
        "   the switch less"*)
            echo "the minimal switcher takes the same file steps; Sorvella starts as a window program first" \
                "(its imports, section 0; GDI+ and its font $(figure stages_first_gdiplus_ms) ms, section 0b)" \
                "and reads the account list before it acts on -user=" ;;
        "4a."*) echo "the product's size: build/win32 with -Wl,-Map shows where it goes (docs/performance.md)" ;;
        "4c."*) echo "GDI+'s font and the page's bitmaps and icons beside the empty window" ;;
        *) echo "see docs/performance.md" ;;
    esac
}
misses=()
# LABEL VALUE GOAL [LIMIT]: with a LIMIT the figure is a goal, met when VALUE <= LIMIT.
goal_line() {
    local verdict=""
    if [ -n "${4:-}" ]; then
        if [ -z "$2" ]; then
            verdict="MISSED (no figure)"
            misses+=("$1")
        elif awk -v v="$2" -v l="$4" 'BEGIN {exit !(v + 0 <= l + 0)}'; then
            verdict="met"
        else
            verdict="MISSED"
            misses+=("$1")
        fi
    fi
    printf '%-66s %-22s %-26s %s\n' "$1" "${2:-?}" "$3" "$verdict"
}
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b == "" || b + 0 == 0) print ""; else printf "%.2f", a / b}'; }

floor_ms=$(figure startup_floor_ms)
echo
echo "== summary (Wine $(wine --version 2>/dev/null), $(nproc) cores, $(date -u +%Y-%m-%d), $runs runs)"
printf '%-66s %-22s %-26s %s\n' figure measured goal ""
goal_line "1. start-up, demo accounts / empty window ($(figure startup_demo_ms) / $floor_ms ms)" \
    "$(figure startup_demo_ratio)" "<= 1.1x" 1.1
goal_line "   demo accounts / window drawn with GDI+ ($(figure startup_drawn_floor_ms) ms)" \
    "$(figure startup_demo_drawn_ratio)" "<= 1.03x" 1.03
goal_line "   (window drawn with GDI+ / empty window)" "$(figure startup_drawn_floor_ratio)" "(for reading)"
goal_line "   10,000 accounts / empty window ($(figure startup_accounts_10000_ms) ms)" \
    "$(figure startup_accounts_10000_ratio)" "<= 1.15x" 1.15
goal_line "   100,000 accounts / empty window ($(figure startup_accounts_100000_ms) ms)" \
    "$(figure startup_accounts_100000_ratio)" "<= 1.4x" 1.4
normal_ms=$(figure startup_accounts_100000_ms)
for name in $hostile; do
    case $name in
        long_run) label="one 24 MB run of Chinese characters" ;;
        colliding_keys) label="100,000 keys colliding under the old index" ;;
        shared_name) label="100,000 accounts sharing one AccountName" ;;
        deep_nesting) label="nesting to the limit" ;;
    esac
    goal_line "   $label / 100,000 accounts ($(figure "startup_${name}_ms") ms)" \
        "$(ratio_of "$(figure "startup_${name}_ms")" "$normal_ms")" "<= 1.2x, same size" 1.2
done
failures=0
for name in demo accounts_10000 accounts_100000 $hostile avatars_100 avatars_10000; do
    failures=$((failures + $(figure "startup_${name}_failures" | sed 's/^$/0/')))
done
goal_line "   start-ups that showed no window within 30 s" "$failures" "none (never a hang)" 0
goal_line "   100 accounts, each with its picture / empty window ($(figure startup_avatars_100_ms) ms)" \
    "$(figure startup_avatars_100_ratio)" "<= 1.3x" 1.3
goal_line "   10,000 accounts, 100 with a picture / empty window ($(figure startup_avatars_10000_ms) ms)" \
    "$(figure startup_avatars_10000_ratio)" "(beside 10,000 without)"
goal_line "2. switch from a running client / do-nothing start ($(figure switch_ms) / $(figure switch_floor_ms) ms)" \
    "$(figure switch_ratio)" "(whole, for reading)"
goal_line "   the client's own shutdown (request to its end), ms" "$(figure switch_client_shutdown_ms)" \
    "(within the switch)"
goal_line "   the switch less the client's shutdown / minimal switcher, the same ($(figure switch_net_ms) / $(figure switch_minimal_ms) ms)" \
    "$(figure switch_vs_minimal_ratio)" "<= 1.1x" 1.1
goal_line "   the same against a do-nothing start" "$(figure switch_net_ratio)" "(for reading)"
goal_line "   old client's end to new client's start, ms" "$(figure switch_end_to_start_ms)" ""
goal_line "3a. load in one process: per-account time, 100,000 / 10,000 accounts" \
    "$(figure load_per_account_growth)" "flat (about 1x)"
goal_line "    the same, 100,000 / 100 accounts" "$(figure load_per_account_growth_100)" "flat (about 1x)"
goal_line "3b. our reader / RapidJSON DOM parse, 10,000 accounts" "$(figure reader_vs_rapidjson_10000)" "<= 1.2x" 1.2
goal_line "    the same, 100,000 accounts" "$(figure reader_vs_rapidjson)" "<= 1.2x" 1.2
goal_line "4a. stripped 32-bit product, bytes" "$product_bytes" "<= 204800 (200 KB)" 204800
file_kb=$(($(figure file_bytes_accounts_100000) / 1024))
above_kb=$(($(figure peak_kb_accounts_100000 | sed 's/^$/0/') - $(figure peak_kb_empty_window | sed 's/^$/0/')))
goal_line "4b. peak working set, 100,000 accounts, above the empty window's, KB" "$above_kb" \
    "< 2x the file: $((2 * file_kb))" $((2 * file_kb - 1))
goal_line "    the same, in all / the demo accounts / the empty window, KB" \
    "$(figure peak_kb_accounts_100000) / $(figure peak_kb_demo) / $(figure peak_kb_empty_window)" ""
demo_above_kb=$(($(figure peak_kb_demo | sed 's/^$/0/') - $(figure peak_kb_empty_window | sed 's/^$/0/')))
goal_line "4c. peak working set, demo accounts, above the empty window's, KB" "$demo_above_kb" "<= 2048 (2 MB)" 2048
goal_line "4d. idle resident's private memory / the main window's, demo accounts" \
    "$(ratio_of "$(figure resident_idle_private_kb)" "$(figure main_window_private_kb)")" "< 1x" 0.999
goal_line "    the same after its menu was opened once" \
    "$(ratio_of "$(figure resident_after_menu_private_kb)" "$(figure main_window_private_kb)")" "< 1x" 0.999
goal_line "    resident idle / after its menu / main window, private KB" \
    "$(figure resident_idle_private_kb) / $(figure resident_after_menu_private_kb) / $(figure main_window_private_kb)" ""
goal_line "6. the window's longest wait, right-click to the games, first menu, ms" "$(figure game_menu_first_wait_ms)" \
    "<= 100" 100
goal_line "   the same, another account's menu, ms" "$(figure game_menu_other_wait_ms)" "<= 100" 100
goal_line "   the full read of 2,000 games and 2 x 5 MB play times on its thread, ms" "$(figure game_read_first_ms)" \
    "<= 300" 300
echo
if [ ${#misses[@]} -eq 0 ]; then
    echo "every goal met"
else
    echo "missed: ${#misses[@]} goal(s):"
    for m in "${misses[@]}"; do echo "  - $m"; echo "      why: $(reason_of "$m")"; done
fi
echo "(raw output: $out)"
