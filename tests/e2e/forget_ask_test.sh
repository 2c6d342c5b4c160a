#!/usr/bin/env bash
# Forgetting an account asks first: the field's menu from the keyboard (Shift+F10, then its last
# item) opens the box "移除账户" over the window, at 100 % and 150 % display scale, with the
# question for the shown account, the line for the running client when one runs, the buttons
# "移除" and "取消" and "取消" focused. Esc and Enter on "取消" close it with nothing stopped or
# changed. The 150 % screenshot is kept next to the build.
source "$(dirname "$0")/lib.sh"
e2e_setup
steam_dir_create "$SORVELLA_SOURCE/tests/fixtures/demo/loginusers.vdf"
MAIN_TITLE="Sorvella V1.4"
BOX_TITLE="移除账户"
VDF="$STEAM_DIR_UNIX/config/loginusers.vdf"
QUESTION="从此电脑的 Steam 账户列表中移除“frostbyte_cn”？Steam 将不再列出此账户；原文件另存为 loginusers.vdf.sorvella.‹日期-时间›.removed。"
CLIENT_LINE="Steam 将先退出，完成后重新启动。"

# The system's DPI is read as each process starts: a new one for the whole prefix.
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        fail "reg add LogPixels"
    wineserver -k >/dev/null 2>&1
    wineserver -w
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1
}

# ask LABEL: opens the field's menu from the keyboard and chooses its last item.
ask() {
    press_key "$win" shift+F10 2>/dev/null
    sleep 0.5
    # The menu's loop reads the keys of the window's thread; Up from no item reaches the last.
    xdotool key --window "$win" Up sleep 0.1 key --window "$win" Return 2>/dev/null
    box=$(wait_window "$BOX_TITLE" 30) || fail "$1: no box titled $BOX_TITLE"
    sleep 0.5
}

# wait_closed LABEL: the box goes (Wine takes a while to hide a window without a window manager).
wait_closed() {
    local i
    for i in $(seq 100); do
        window_visible "$BOX_TITLE" || return 0
        sleep 0.1
    done
    fail "$1 left the box open"
}

cp "$VDF" "$E2E_DIR/loginusers.before"
reg_set AutoLoginUser REG_SZ frostbyte_cn
for DPI in 96 144; do
    set_dpi $DPI
    clients=0
    # At 100 % a client of this session runs, and the box says it will quit first.
    if [ "$DPI" = 96 ]; then
        start_standin
        clients=1
    fi
    sorvella_start
    win=$(wait_window "$MAIN_TITLE" 30) || fail "$DPI: no main window"
    xdotool mousemove 5 5
    sleep 0.7

    ask "$DPI: Esc"
    window_geometry "$box"
    shot="$E2E_DIR/ask-$DPI.png"
    screenshot "$shot"
    convert "$shot" -crop $((WW + 60))x$((WH + 60))+$((WX - 30))+$((WY - 30)) +repage \
        "$SORVELLA_BUILD/forget-ask-$DPI.png"
    note "$DPI: box ${WW}x${WH}"

    tree=$(wine "$STANDIN_DIR/accreader.exe" "$BOX_TITLE" 2>/dev/null | tr -d '\r')
    note "$DPI: the box as read:"
    printf '%s\n' "$tree" | sed 's/^/    /'
    printf '%s\n' "$tree" | grep -qF "$QUESTION" || fail "$DPI: the question is not read"
    if [ "$clients" = 1 ]; then
        printf '%s\n' "$tree" | grep -qF "$CLIENT_LINE" || fail "$DPI: no line for the running client"
    else
        printf '%s\n' "$tree" | grep -qF "$CLIENT_LINE" && fail "$DPI: the client line without a client"
    fi
    cancel_row=$(printf '%s\n' "$tree" | awk -F'\t' '$2 == "pushbutton" && $3 == "取消"')
    accept_row=$(printf '%s\n' "$tree" | awk -F'\t' '$2 == "pushbutton" && $3 == "移除"')
    [ -n "$cancel_row" ] && [ -n "$accept_row" ] || fail "$DPI: buttons read as: $tree"
    (((16#$(cut -f5 <<<"$cancel_row") & 0x104) == 0x104)) || fail "$DPI: 取消 is not focused and default"
    (((16#$(cut -f5 <<<"$accept_row") & 0x104) == 0)) || fail "$DPI: 移除 is focused or default"

    press_key "$box" Escape
    wait_closed "$DPI: Esc"

    # Again, and Enter on the default 取消.
    ask "$DPI: Enter"
    press_key "$box" Return
    wait_closed "$DPI: Enter on 取消"

    is_running || fail "$DPI: Sorvella ended"
    window_visible "$MAIN_TITLE" || fail "$DPI: the window is gone"
    cmp -s "$VDF" "$E2E_DIR/loginusers.before" || fail "$DPI: loginusers.vdf changed"
    [ -z "$(ls "$STEAM_DIR_UNIX/config" | grep '\.removed$' || true)" ] || fail "$DPI: a .removed file appeared"
    [ "$(reg_get AutoLoginUser)" = frostbyte_cn ] || fail "$DPI: AutoLoginUser changed"
    [ "$(count_processes steam.exe)" = "$clients" ] || fail "$DPI: steam.exe count is $(count_processes steam.exe)"
    close_window "$win"
    [ "$(wait_exit 20)" = 0 ] || fail "$DPI: exit code"
    kill_windows_processes steam.exe 2>/dev/null
done
note "ok"
