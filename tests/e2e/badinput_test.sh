#!/usr/bin/env bash
# Bad input and faults, one table: odd SteamPath values, damaged or odd loginusers.vdf files,
# odd command lines, odd client states and a second click on Launch during the switch's wait.
# Every case runs the real Sorvella.exe and checks that it does not crash (no Wine crash box, no
# debugger), that it ends with the exit code of what it showed, and that nothing is
# lost: loginusers.vdf is byte-identical afterwards and no value of the Steam key changed but
# AutoLoginUser and RememberPassword. The cases share one prefix; each starts from the same
# registry key and a fresh Steam directory.
source "$(dirname "$0")/lib.sh"
e2e_setup

MAIN_TITLE="Sorvella V1.4"
LAUNCH_X=68 LAUNCH_Y=150
FIXTURES="$E2E_DIR/fixtures"
mkdir -p "$FIXTURES"
DEMO="$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
command -v python3 >/dev/null || fail "python3 is needed to build the fixtures"

# --- fixtures, made here (the large one is never committed) ---------------------------------
sed 's/$/\r/' "$DEMO" >"$FIXTURES/crlf.vdf"
: >"$FIXTURES/empty.vdf"
python3 - "$FIXTURES" "$DEMO" <<'EOF'
import random, sys
out, demo = sys.argv[1], open(sys.argv[2], "rb").read()
rng = random.Random(6)
open(out + "/random.vdf", "wb").write(bytes(rng.randrange(1, 256) for _ in range(8192)))
# A zero byte inside the third account's persona name.
at = demo.index("老号".encode("utf-8"))
open(out + "/nul.vdf", "wb").write(demo[:at] + b"\0" + demo[at:])
open(out + "/truncated.vdf", "wb").write(demo[:-40])
open(out + "/nested.vdf", "wb").write(b'"users"\n{\n\t"1"\n\t' + b"{" * 100000 + b"}" * 100000 + b"\n}\n")
def vdf(accounts):
    text = '"users"\n{\n'
    for key, name, persona, recent in accounts:
        text += '\t"%s"\n\t{\n\t\t"AccountName"\t\t"%s"\n\t\t"PersonaName"\t\t"%s"\n' % (key, name, persona)
        text += '\t\t"RememberPassword"\t\t"1"\n\t\t"MostRecent"\t\t"%s"\n\t\t"Timestamp"\t\t"1700000000"\n\t}\n' % recent
    return (text + "}\n").encode("utf-8")
open(out + "/personas.vdf", "wb").write(vdf([
    ("76561198000000001", "emoji_user", "Alice\U0001F600Bob\U0001F3AE", "0"),
    ("76561198000000002", "question_user", "Who? Me?", "0"),
    ("76561198000000003", "quote_user", 'say \\"hi\\" \\\\o/', "1"),
]))
# About 50 MB of well-formed accounts with every field the client writes; the last one signed
# in last.
def big_account(i, recent):
    return ('\t"7656119%010d"\n\t{\n\t\t"AccountName"\t\t"big_%06d"\n\t\t"PersonaName"\t\t"玩家 %d"\n'
            '\t\t"RememberPassword"\t\t"1"\n\t\t"WantsOfflineMode"\t\t"0"\n\t\t"SkipOfflineModeWarning"\t\t"0"\n'
            '\t\t"AllowAutoLogin"\t\t"1"\n\t\t"MostRecent"\t\t"%s"\n\t\t"Timestamp"\t\t"%d"\n\t}\n'
            % (i, i, i, recent, 1600000000 + i)).encode("utf-8")
rows, size = [], 20
while size < 50 * 1000 * 1000:
    rows.append(big_account(len(rows), "0"))
    size += len(rows[-1])
rows[-1] = big_account(len(rows) - 1, "1")
count = len(rows)
with open(out + "/big.vdf", "wb") as f:
    f.write(b'"users"\n{\n' + b"".join(rows) + b"}\n")
open(out + "/big-last-name", "w").write("big_%06d" % (count - 1))
EOF
[ "$(stat -c %s "$FIXTURES/big.vdf")" -ge 50000000 ] || fail "the 50 MB fixture is too small"

# --- the registry every case starts from -----------------------------------------------------
BASE_REG="$WINEPREFIX/drive_c/base.reg"
cat >"$BASE_REG" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Valve\Steam]
"SteamPath"="C:\\Steam"
"SteamExe"="C:\\Steam\\steam.exe"
"AutoLoginUser"="previous_user"
"RememberPassword"=dword:00000000
"Language"="schinese"
"SuppressAutoRun"=dword:00000001
"SourceModInstallPath"="C:\\Steam\\steamapps\\sourcemods"
EOF

# --- command lines ---------------------------------------------------------------------------
LONG_NAME=$(python3 -c 'print(("abcdefghij0123456789" * 15)[:300])')
# Registry texts longer than the 1024-byte buffer they are first read into. The client's path
# stays below about 1,040 characters: Wine 8's CreateProcessA itself faults on a longer
# application name (Windows refuses it with an error).
LONG_DIR='C:\'$(python3 -c 'print("d" * 2000)')
LONG_EXE='C:\'$(python3 -c 'print("d" * 1015)')'\steam.exe'
ARGS_none=()
ARGS_long=("-user=$LONG_NAME")
ARGS_chinese=("-user=张伟")
ARGS_alice=(-user=alice)
ARGS_quotes=(-user=bob 'a\b' 'say "hi"' 'C:\dir with space\' 'x="y z"' 'tail\\' '中文 参数' '' '\\server\share')
ARGS_many=(-user=bob)
for i in $(seq 1 400); do ARGS_many+=("-arg$i"); done
ARGS_many+=("last word")

# --- one case --------------------------------------------------------------------------------
FAILURES=()
CASE=""
case_fail() {
    echo "FAIL [$TEST_NAME] $CASE: $*" >&2
    CASE_OK=0
}

crashed() { # a Wine crash box or a debugger means the program crashed
    xdotool search --onlyvisible --name '程序错误|Program Error|Wine Debugger' >/dev/null 2>&1 && return 0
    [ "$(count_processes winedbg.exe)" -gt 0 ]
}

reset_case() {
    kill_windows_processes steam.exe
    wine reg delete "$STEAM_KEY" /f >/dev/null 2>&1
    wine reg import 'C:\base.reg' >/dev/null 2>&1 && [ "$(reg_get Language)" = schinese ] ||
        fail "the Steam key could not be reset"
    rm -rf "$WINEPREFIX/drive_c/Steam"
    steam_dir_create "$DEMO" >/dev/null
}

# Registry values but the two the switch writes, sorted: the "nothing lost" comparison.
registry_rest() {
    reg_export "$1.reg"
    [ -s "$1.reg" ] || case_fail "the Steam key could not be exported"
    # The client's own ActiveProcess values (the stand-in publishes them as the client does) are
    # the client's business.
    iconv -f UTF-16 -t UTF-8 "$1.reg" | tr -d '\r' | grep -v -E '^"(AutoLoginUser|RememberPassword)"=' |
        grep -v -E '^\[.*\\ActiveProcess\]$|^"(ActiveUser|pid)"=' | grep -v '^$' | sort >"$1"
}

# Splits a Windows command line as CommandLineToArgvW does and prints the words after the
# program's own path, one per line with a leading ">" so empty words show.
split_command_line() {
    python3 -c '
import sys
cmd = sys.stdin.read().rstrip("\n")
n, i = len(cmd), 0
if cmd.startswith("\""):
    i = cmd.index("\"", 1) + 1
else:
    while i < n and cmd[i] not in " \t": i += 1
while True:
    while i < n and cmd[i] in " \t": i += 1
    if i >= n: break
    word, quoted = [], False
    while i < n:
        c = cmd[i]
        if c == "\\":
            j = i
            while j < n and cmd[j] == "\\": j += 1
            if j < n and cmd[j] == "\"":
                word.append("\\" * ((j - i) // 2))
                if (j - i) % 2:
                    word.append("\""); j += 1
                i = j
            else:
                word.append(cmd[i:j]); i = j
            continue
        if c == "\"":
            if quoted and i + 1 < n and cmd[i + 1] == "\"":
                word.append("\""); i += 2; continue
            quoted = not quoted; i += 1; continue
        if c in " \t" and not quoted: break
        word.append(c); i += 1
    print(">" + "".join(word))
'
}

client_starts() { standin_log | grep -c '^pid=' || true; }

# Steps of an expectation, run in order:
#   startbox T   a box titled T while the main window is still hidden; closed
#   box T        a box titled T; closed
#   window       the main window, with no failure box beside it
#   launch       a click on Launch;  launch2: two clicks, the second during the switch's wait
#   close        the main window closed
#   exit         Sorvella ended with exit code 0;  exitcode N: with exit code N
#   user NAME    AutoLoginUser is NAME and RememberPassword 1
#   unchanged    AutoLoginUser and RememberPassword as before
#   started N    N clients were started by this case;  clients N: N steam.exe run now
#   words SET    the last client's command line splits into the words of ARGS_SET
#                that are not -user= arguments
run_steps() {
    local win="" step arg box
    while [ $# -gt 0 ]; do
        step=$1
        shift
        case $step in
            startbox | box)
                arg=$1
                shift
                if ! box=$(wait_window "$arg" "$WAIT"); then
                    case_fail "no box titled $arg"
                    return
                fi
                if [ "$step" = startbox ] && window_visible "$MAIN_TITLE"; then
                    case_fail "the main window shows before the box $arg is closed"
                fi
                close_window "$box"
                sleep 0.3
                ;;
            window)
                if ! win=$(wait_window "$MAIN_TITLE" "$WAIT"); then
                    case_fail "no main window"
                    return
                fi
                window_visible "失败" && case_fail "a failure box beside the main window"
                sleep 0.5
                ;;
            launch) click_at "$win" $LAUNCH_X $LAUNCH_Y ;;
            launch2)
                # One xdotool run: the window may be gone before a second lookup.
                window_geometry "$win"
                xdotool mousemove $((WX + LAUNCH_X)) $((WY + LAUNCH_Y)) sleep 0.1 click 1 sleep 0.2 click 1 \
                    2>/dev/null
                ;;
            close) close_window "$win" ;;
            exit | exitcode)
                local code wanted=0
                if [ "$step" = exitcode ]; then
                    wanted=$1
                    shift
                fi
                code=$(wait_exit "$WAIT")
                [ "$code" = "$wanted" ] || case_fail "exit code $code, $wanted expected"
                ;;
            user)
                arg=$1
                shift
                [ "$(reg_get AutoLoginUser)" = "$arg" ] || case_fail "AutoLoginUser is '$(reg_get AutoLoginUser)'"
                [ "$(reg_get RememberPassword)" = 0x1 ] || case_fail "RememberPassword is $(reg_get RememberPassword)"
                ;;
            unchanged)
                [ "$(reg_get AutoLoginUser)" = previous_user ] || case_fail "AutoLoginUser was written"
                [ "$(reg_get RememberPassword)" = 0x0 ] || case_fail "RememberPassword was written"
                ;;
            started)
                arg=$1
                shift
                local i
                for i in $(seq 40); do
                    [ "$(($(client_starts) - STARTS_BEFORE))" -ge "$arg" ] && break
                    sleep 0.05
                done
                sleep 0.3
                [ "$(($(client_starts) - STARTS_BEFORE))" = "$arg" ] ||
                    case_fail "$(($(client_starts) - STARTS_BEFORE)) clients started, not $arg"
                ;;
            clients)
                arg=$1
                shift
                [ "$(count_processes steam.exe)" = "$arg" ] ||
                    case_fail "$(count_processes steam.exe) steam.exe running, not $arg"
                ;;
            words)
                arg=$1
                shift
                local -n wordset="ARGS_$arg"
                local expected got w
                expected=$(for w in "${wordset[@]}"; do [[ $w == *-user=* ]] || printf '>%s\n' "$w"; done)
                got=$(standin_log | grep '^cmdline=' | tail -n1 | sed 's/^cmdline=//' | split_command_line)
                if [ "$expected" != "$got" ]; then
                    case_fail "the client's words differ"
                    diff <(echo "$expected") <(echo "$got") | head -n 10 >&2
                fi
                ;;
            *) fail "unknown step $step" ;;
        esac
    done
}

# run_case NAME REGISTRY VDF CLIENTS ARGSET STEPS...
#   REGISTRY: base, or NAME=TYPE:DATA changes (comma-separated), or NAME=- to delete
#   VDF: a fixture name (demo, missing, or a file in $FIXTURES without .vdf)
#   CLIENTS: how many stand-in clients run before Sorvella starts
run_case() {
    CASE=$1
    # BADINPUT_CASES=TEXT runs only the cases whose name holds TEXT (for working on one case).
    [[ -z ${BADINPUT_CASES:-} || $CASE == *"$BADINPUT_CASES"* ]] || return 0
    local registry=$2 vdf=$3 clients=$4 argset=$5
    shift 5
    CASE_OK=1
    WAIT=${CASE_WAIT:-30}
    reset_case
    if [ "$registry" != base ]; then
        local change name value
        IFS=',' read -r -a changes <<<"$registry"
        for change in "${changes[@]}"; do
            name=${change%%=*}
            value=${change#*=}
            if [ "$value" = - ]; then reg_delete "$name"; else reg_set "$name" "${value%%:*}" "${value#*:}"; fi
        done
    fi
    local vdf_file="$STEAM_DIR_UNIX/config/loginusers.vdf"
    case $vdf in
        demo) ;;
        missing) rm -f "$vdf_file" ;;
        *) cp "$FIXTURES/$vdf.vdf" "$vdf_file" ;;
    esac
    local i
    # A second client of the folder stays one (a start beside a running client hands over).
    [ "$clients" -gt 1 ] && touch "$STEAM_DIR_UNIX/standin-no-handoff"
    for i in $(seq "$clients"); do start_standin; done
    rm -f "$STEAM_DIR_UNIX/standin-no-handoff"
    local vdf_copy="$E2E_DIR/vdf-before"
    rm -f "$vdf_copy"
    [ -f "$vdf_file" ] && cp "$vdf_file" "$vdf_copy"
    registry_rest "$E2E_DIR/reg-before"
    STARTS_BEFORE=$(client_starts)

    local -n args="ARGS_$argset"
    sorvella_start "${args[@]}"
    run_steps "$@"

    # Whatever the steps saw: Sorvella has ended, did not crash, and lost nothing.
    if crashed; then
        case_fail "Sorvella crashed (Wine crash box or debugger)"
    fi
    if [ "$(wait_exit 5)" = timeout ]; then
        case_fail "Sorvella still runs at the end of the case"
        kill_windows_processes winedbg.exe
        kill_windows_processes Sorvella.exe
        wait_exit 10 >/dev/null
    fi
    local box
    for box in 失败 运行失败 "Steam仍在运行" 无任何账户 写入失败; do
        window_visible "$box" && case_fail "a box titled $box is left open"
    done
    if [ -f "$vdf_copy" ]; then
        # A switch marks its account: only the sign-in marks and the Timestamp may change, inside
        # their quotes.
        if ! cmp -s "$vdf_copy" "$vdf_file"; then
            local changed
            changed=$(python3 "$SORVELLA_SOURCE/tests/e2e/vdf_changes.py" "$vdf_copy" "$vdf_file") ||
                case_fail "loginusers.vdf changed outside its values: $changed"
            printf '%s\n' "$changed" | grep -vqE '/(AutoLogin|MostRecent|mostrecent|AllowAutoLogin|Timestamp): ' &&
                case_fail "loginusers.vdf changed in other values: $changed"
        fi
    elif [ -e "$vdf_file" ]; then
        case_fail "loginusers.vdf was created"
    fi
    registry_rest "$E2E_DIR/reg-after"
    if ! diff -q "$E2E_DIR/reg-before" "$E2E_DIR/reg-after" >/dev/null; then
        case_fail "registry values other than AutoLoginUser and RememberPassword changed"
        diff "$E2E_DIR/reg-before" "$E2E_DIR/reg-after" | head -n 10 >&2
    fi
    if [ "$CASE_OK" = 1 ]; then note "ok: $CASE"; else FAILURES+=("$CASE"); fi
}

# --- the table -------------------------------------------------------------------------------
run_case "SteamPath as REG_DWORD" "SteamPath=REG_DWORD:1" demo 0 none \
    startbox 失败 exitcode 1 unchanged clients 0
run_case "SteamPath as REG_EXPAND_SZ with %SystemDrive%" 'SteamPath=REG_EXPAND_SZ:%SystemDrive%\Steam' demo 0 none \
    window launch box 无任何账户 close exitcode 1 unchanged
run_case "SteamPath with forward slashes" "SteamPath=REG_SZ:C:/Steam" demo 1 none \
    window launch exit user frostbyte_cn started 1 clients 1
run_case "SteamPath empty" "SteamPath=REG_SZ:" demo 0 alice startbox 失败 exitcode 1 unchanged clients 0
run_case "SteamPath of 2,000 characters" "SteamPath=REG_SZ:$LONG_DIR" demo 0 none \
    window launch box 无任何账户 close exitcode 1 unchanged
run_case "SteamPath naming no directory" 'SteamPath=REG_SZ:C:\NoSuchSteam' demo 0 none \
    window launch box 无任何账户 close exitcode 1 unchanged
run_case "vdf empty" base empty 0 none window launch box 无任何账户 close exitcode 1 unchanged
run_case "vdf missing" base missing 0 none window launch box 无任何账户 close exitcode 1 unchanged
run_case "vdf with CRLF line ends" base crlf 0 none startbox 失败 window launch box 无任何账户 close exitcode 1 unchanged
run_case "vdf of random bytes" base random 0 none startbox 失败 window close exitcode 1 unchanged
run_case "vdf with a zero byte inside" base nul 0 none startbox 失败 window close exitcode 1 unchanged
run_case "vdf with 100,000 nested braces" base nested 0 none startbox 失败 window close exitcode 1 unchanged
run_case "vdf with a truncated last block" base truncated 0 none startbox 失败 window close exitcode 1 unchanged
run_case "persona names with emoji, ? and escaped quotes" base personas 1 none \
    window launch exit user quote_user started 1 clients 1
CASE_WAIT=120 run_case "vdf of 50 MB" base big 1 none \
    window launch exit user "$(cat "$FIXTURES/big-last-name")" started 1 clients 1
run_case "-user= with a 300-character name" base demo 1 long exit user "$LONG_NAME" started 1 clients 1
run_case "-user= with a Chinese name" base demo 1 chinese exit user 张伟 started 1 clients 1
run_case "quotes and backslashes passed through" base demo 0 quotes exit user bob started 1 words quotes
run_case "400 arguments passed through" base demo 0 many exit user bob started 1 words many
run_case "client not running" base demo 0 alice exit user alice started 1 clients 1
run_case "two clients running" base demo 2 alice exit user alice started 1 clients 1
run_case "SteamExe naming no file" 'SteamExe=REG_SZ:C:\Nowhere\steam.exe' demo 0 alice \
    startbox 运行失败 window close exitcode 2 user alice started 0 clients 0
run_case "SteamExe of 1,028 characters" "SteamExe=REG_SZ:$LONG_EXE" demo 0 alice \
    startbox 运行失败 window close exitcode 2 user alice started 0 clients 0
run_case "SteamExe missing" "SteamExe=-" demo 0 alice \
    startbox 运行失败 window close exitcode 2 user alice started 0 clients 0
run_case "second Launch click during the wait" base demo 1 none \
    window launch2 exit user frostbyte_cn started 1 clients 1

if [ ${#FAILURES[@]} -gt 0 ]; then
    printf 'FAIL [%s] failed cases: %s\n' "$TEST_NAME" "$(printf '%s; ' "${FAILURES[@]}")" >&2
    exit 1
fi
note "ok"
