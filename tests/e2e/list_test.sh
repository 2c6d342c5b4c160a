#!/usr/bin/env bash
# -list and -list=games as a launcher uses them: standard output redirected to a file, parsed as
# JSON. The accounts in the window's order with their settings (a pinned account first, a hidden
# one included, a note, a name in Korean with an emoji), the signed-in mark, the games with the
# accounts that played them newest first; no Steam folder (1 and one line on the standard
# error, nothing on the standard output, no window); a damaged Sorvella.ini (2, settingsError).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/games_fixture.sh"
e2e_setup
TODAY="$SORVELLA_SOURCE/tests/fixtures/today"
cp "$SORVELLA_EXE" "$E2E_DIR/Sorvella.exe"

# list ARGS...: runs Sorvella.exe with its standard output in out.json and its standard error in
# err.txt; prints the exit code.
list() {
    (cd "$E2E_DIR" && timeout 60 wine ./Sorvella.exe "$@" >"$E2E_DIR/out.json" 2>"$E2E_DIR/err.txt" </dev/null)
    echo $?
}

# check PYTHON: runs the Python statements with doc (out.json parsed) and raw (its bytes).
check() {
    python3 - "$E2E_DIR/out.json" "$1" <<'PY' || fail "$SCENARIO: $(cat "$E2E_DIR/check.txt" 2>/dev/null)"
import json, sys
raw = open(sys.argv[1], "rb").read()
doc = json.loads(raw.decode("utf-8"))
try:
    exec(sys.argv[2])
except AssertionError as e:
    open(sys.argv[1].replace("out.json", "check.txt"), "w").write(f"{e}; document: {raw.decode('utf-8', 'replace')}")
    raise SystemExit(1)
PY
}

# The fixture: alice (signed in by the stand-in, pinned, invisible, -silent), bob (hidden, a
# note) and minji, whose persona name is Korean with an emoji and a quote.
steam_dir_create >/dev/null
{
    sed '$d' "$TODAY/loginusers.vdf"
    printf '\t"76561198000000999"\n\t{\n\t\t"AccountName"\t\t"minji_02"\n\t\t"PersonaName"\t\t"민지 🎮 \\"M\\""\n'
    printf '\t\t"RememberPassword"\t\t"1"\n\t\t"AutoLogin"\t\t"0"\n\t}\n}\n'
} >"$STEAM_DIR_UNIX/config/loginusers.vdf"
sed 's/"AlwaysShowUserChooser"\t\t"1"/"AlwaysShowUserChooser"\t\t"0"/' "$TODAY/config.vdf" \
    >"$STEAM_DIR_UNIX/config/config.vdf"
printf '[76561198000000888]\r\nhidden=1\r\nnote=主号\r\n[76561198000000777]\r\npin=1\r\nstate=invisible\r\nargs=-silent\r\n' \
    >"$E2E_DIR/Sorvella.ini"
games_create
played 39735049 "570 1600000000" "440 1700000000"  # alice
played 39735160 "440 1600000000" "570 1700000100"  # bob
reg_set AutoLoginUser REG_SZ alice
start_standin
standin_log | grep -q '^signin=alice$' || fail "the stand-in did not sign alice in: $(standin_log)"

SCENARIO="accounts"
code=$(list -list -user=bob -tray -play=440)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code, stderr: $(cat "$E2E_DIR/err.txt")"
check '
assert raw.endswith(b"}\n") and not raw.endswith(b"\n\n") and not raw.startswith(b"\xef\xbb\xbf"), "framing"
assert doc["version"] == 1 and doc["steamPath"] == "C:\\Steam", "header"
assert "games" not in doc and "settingsError" not in doc, "extra fields"
a = doc["accounts"]
assert [x["accountName"] for x in a] == ["alice", "bob", "minji_02"], "order"
assert [x["steamId"] for x in a] == ["76561198000000777", "76561198000000888", "76561198000000999"], "ids"
assert a[0] == {"steamId": "76561198000000777", "accountName": "alice", "personaName": "Alice \"A\" 爱丽丝",
                "note": "", "signedIn": True, "preselected": True, "lastSignIn": "2026-07-08T09:38:03Z",
                "pinned": True, "hidden": False, "state": "invisible", "launchArgs": "-silent"}, a[0]
assert a[1]["hidden"] is True and a[1]["note"] == "主号" and a[1]["signedIn"] is False, a[1]
assert a[1]["preselected"] is False and a[1]["lastSignIn"] == "2026-07-07T04:53:20Z", a[1]
assert a[2]["personaName"] == "민지 🎮 \"M\"" and a[2]["lastSignIn"] is None and a[2]["state"] == "", a[2]
assert b"\\u" not in raw, "raw UTF-8 expected"
'
# A script asked: nothing was switched or started.
standin_log | grep -q '^ended=' && fail "$SCENARIO: the client was stopped: $(standin_log)"
[ "$(standin_log | grep -c '^pid=')" = 1 ] || fail "$SCENARIO: a client was started: $(standin_log)"
[ "$(reg_get AutoLoginUser)" = alice ] || fail "$SCENARIO: AutoLoginUser changed"
note "$SCENARIO: three accounts in the window's order, settings and marks as set"

SCENARIO="games"
code=$(list -list=games)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code, stderr: $(cat "$E2E_DIR/err.txt")"
check '
g = doc["games"]
assert [x["appId"] for x in g] == [570, 440, 1], [x["appId"] for x in g]
assert g[0] == {"appId": 570, "name": "Dota 2™", "library": g[0]["library"],
                "lastPlayed": [{"steamId": "76561198000000888", "at": "2023-11-14T22:15:00Z"},
                               {"steamId": "76561198000000777", "at": "2020-09-13T12:26:40Z"}]}, g[0]
assert g[0]["library"].lower() == "c:\\games lib", g[0]["library"]
assert g[1]["library"] == "C:\\Steam" and [p["steamId"] for p in g[1]["lastPlayed"]] == ["76561198000000777", "76561198000000888"], g[1]
assert g[2] == {"appId": 1, "name": "Aardvark", "library": "C:\\Steam", "lastPlayed": []}, g[2]
assert len(doc["accounts"]) == 3, "accounts"
'
note "$SCENARIO: 570 (bob, then alice), 440 (alice, then bob), Aardvark never played"

SCENARIO="damaged settings"
printf '[76561198000000888]\r\nthis line is no setting\r\n' >"$E2E_DIR/Sorvella.ini"
code=$(list -list)
[ "$code" = 2 ] || fail "$SCENARIO: exit code $code"
check '
e = doc["settingsError"]
assert e.endswith("Sorvella.ini: 第 2 行无法识别"), e
assert [x["accountName"] for x in doc["accounts"]] == ["alice", "bob", "minji_02"], "order"
assert not any(x["hidden"] or x["pinned"] or x["note"] for x in doc["accounts"]), "defaults expected"
'
note "$SCENARIO: exit 2, settingsError, default settings"

SCENARIO="no Steam folder"
reg_delete SteamPath
code=$(list -list=games -lang=en)
[ "$code" = 1 ] || fail "$SCENARIO: exit code $code"
[ -s "$E2E_DIR/out.json" ] && fail "$SCENARIO: the standard output holds $(cat "$E2E_DIR/out.json")"
[ "$(tr -d '\r' <"$E2E_DIR/err.txt" | grep -c .)" = 1 ] &&
    grep -q '^Steam folder not found: ' "$E2E_DIR/err.txt" || fail "$SCENARIO: stderr: $(cat "$E2E_DIR/err.txt")"
window_visible "Sorvella V1.4" && fail "$SCENARIO: a window is shown"
window_visible "失败" && fail "$SCENARIO: a box is shown"
reg_set SteamPath REG_SZ 'C:\NoSuchSteam'
code=$(list -list)
[ "$code" = 1 ] && grep -q 'C:\\NoSuchSteam' "$E2E_DIR/err.txt" || fail "$SCENARIO: missing folder: $code $(cat "$E2E_DIR/err.txt")"
note "$SCENARIO: exit 1 and one line on the standard error"

SCENARIO="no accounts"
reg_set SteamPath REG_SZ 'C:\Steam'
rm "$STEAM_DIR_UNIX/config/loginusers.vdf"
rm "$E2E_DIR/Sorvella.ini"
code=$(list -list)
[ "$code" = 0 ] || fail "$SCENARIO: exit code $code"
check 'assert doc["accounts"] == [], doc'
note "$SCENARIO: no loginusers.vdf gives an empty list and 0"
note "ok"
