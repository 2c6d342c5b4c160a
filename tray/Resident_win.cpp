#include "tray/Resident.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "accounts/AccountFile.h"
#include "accounts/SteamPath.h"
#include "app/AccountPicker.h"
#include "app/ActiveProcess_win.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/Switch.h"
#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/GameMenu.h"
#include "games/GameRead.h"
#include "settings/AccountOrder.h"
#include "settings/SettingsFileIo.h"
#include "tray/StartAtSignIn.h"
#include "tray/TrayIcon_win.h"
#include "tray/TrayMenu.h"
#include "ui/Toolkit.h"

namespace {

constexpr const wchar_t* kResidentClass = L"Sorvella.Resident";
// One resident per Windows session.
constexpr const wchar_t* kResidentMutex = L"Local\\Sorvella.Resident";
// Posted to open the window outside the menu's and the icon's handlers.
constexpr UINT kOpenWindowMessage = WM_APP + 2;
// Registered: a second start posts it to the resident, which then shows its icon and its window.
constexpr const wchar_t* kShowMessageName = L"Sorvella.Show";
// How long a second start looks for the resident's window (the resident may be starting too).
constexpr DWORD kFindResidentMs = 5000;
constexpr DWORD kFindResidentStepMs = 100;
// The menu's commands are the item's index plus this.
constexpr UINT kFirstCommand = 1;
// "按游戏启动(&G)": a game's account is this plus 16 times the game's index plus the account's.
constexpr UINT kFirstGameCommand = 0x1000;
constexpr UINT kGameCommandStride = 16;

// The one resident of the process, for the switch's hooks.
HWND residentWindow = nullptr;
TrayIcon* residentIcon = nullptr;
bool quitRequested = false;
// The switch under way was chosen in the menu: its end leaves an open window alone.
bool switchFromMenu = false;
// The window was asked for while a switch ran without it: it opens when the switch ends. Built
// then, its own message loop would run on top of the switch's wait and hold the switch until the
// window closed.
bool windowWanted = false;
// The menu's last key was Esc (set by the menu's message filter).
bool menuEscaped = false;

// Registered with EndProgram while the resident runs: out of memory or the session's end leave
// through ExitProcess, which runs no destructors, and an icon left behind would stay in the
// notification area until the pointer passes over it.
void RemoveResidentIcon() noexcept {
    if (residentIcon != nullptr) residentIcon->Remove();
}

// Lets the message through to an elevated resident, which would otherwise not hear it from
// Explorer or a second start at a lower level. Looked up at run time (Windows 7 on).
void AllowMessage(HWND window, UINT message) noexcept {
    using ChangeFilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    HMODULE user = GetModuleHandleW(L"user32.dll");
    const auto changeFilter =
        user == nullptr ? nullptr
                        : reinterpret_cast<ChangeFilterFunction>(
                              reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilterEx")));
    if (changeFilter != nullptr && message != 0) (void)changeFilter(window, message, MSGFLT_ALLOW, nullptr);
}

// Where a switch would end the program: a switch from the window closes the window (as it
// closed the program); the resident stays.
void CloseWindowAfterSwitch(Outcome) {
    if (!switchFromMenu && MainWindow != nullptr && IsWindow(MainWindow))
        PostMessageW(MainWindow, WM_CLOSE, 0, 0);
}

void ShowSwitchInTip(const std::wstring& accountWide, bool underWay) {
    if (residentIcon == nullptr || (underWay && accountWide.empty())) return;
    residentIcon->SetTip(underWay ? base::SayWideWith(base::UiText::kSwitchingTip, accountWide)
                                  : std::wstring(L"Sorvella"));
}

void RequestQuit() {
    quitRequested = true;
    PostQuitMessage(0);
}

// Builds the window, reads the accounts and runs it until it is closed; then lets it all go.
// An open window is brought to the front instead. While a switch runs without the window, the
// wish is only noted.
void OpenWindow() {
    if (MainWindow == nullptr && SwitchUnderWay()) {
        windowWanted = true;
        return;
    }
    if (MainWindow != nullptr) {
        if (!IsWindow(MainWindow)) return;
        if (IsIconic(MainWindow)) ShowWindow(MainWindow, SW_RESTORE);
        SetForegroundWindow(MainWindow);
        return;
    }
    BuildMainWindow();
    const std::wstring steamDirectoryWide = ReadSteamPathWide();
    if (steamDirectoryWide.empty()) {
        // The program would end here; the resident stays, without the window.
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle),
                           base::Say(base::UiText::kSteamFolderUnread));
    } else {
        AccountList.Clear();
        SteamDirectoryWide = steamDirectoryWide;
        (void)LoadAccountsFromDirectory(SteamDirectoryWide, AccountList, ShowProgramMessage);
        (void)ReadSettingsTelling(ProgramSettings, /*oncePerChange=*/true);
        FillAccountPicker();
        ShowMainWindow();
        SetForegroundWindow(MainWindow);
        StartListedGameRead(SteamDirectoryWide, AccountList);
        RunMessageLoop(MainWindow, 1);
    }
    ReleaseMainWindow();
    // The window's loop took the quit request that "退出" posted: the resident's loop needs it.
    if (quitRequested) PostQuitMessage(0);
}

// The menu while it is open, for its games' submenu to fill itself when the read it waits for ends.
struct OpenTrayMenu {
    HMENU games = nullptr;  // "按游戏启动(&G)"'s submenu while it shows "正在读取游戏…"
    const AccountRecords* accounts = nullptr;
    const TrayMenuState* state = nullptr;
    std::wstring steamDirectoryWide;
    std::vector<TrayGame> listed;  // what the games' submenu lists; the commands refer to it
};
OpenTrayMenu TrayMenuOpen;

// The games and their accounts as the last read found them; false while no read has finished.
bool ListTrayGames(OpenTrayMenu& open) {
    const GameShelf* shelf = ReadGames(open.steamDirectoryWide);
    if (shelf == nullptr) return false;
    std::vector<std::size_t> positions;
    for (std::size_t position = 1; position <= open.accounts->Count(); ++position) positions.push_back(position);
    open.listed = BuildTrayGames(*open.accounts, *open.state, shelf->games,
                                 PlayTimesByPosition(*shelf, *open.accounts, positions));
    return true;
}

void AppendItem(HMENU menu, const TrayMenuItem& item, UINT command);

// The games' submenu: each game with its accounts, "正在读取游戏…" before the first read has
// finished, or "无已安装的游戏".
void FillTrayGames(HMENU submenu, bool reading) {
    while (GetMenuItemCount(submenu) > 0) DeleteMenu(submenu, 0, MF_BYPOSITION);
    if (reading || TrayMenuOpen.listed.empty()) {
        AppendMenuW(submenu, MF_STRING | MF_GRAYED, 0,
                    base::SayWide(reading ? base::UiText::kReadingGames : base::UiText::kNoInstalledGames).c_str());
        return;
    }
    for (std::size_t g = 0; g < TrayMenuOpen.listed.size(); ++g) {
        const TrayGame& game = TrayMenuOpen.listed[g];
        base::UniqueMenu accountsMenu(CreatePopupMenu());
        if (!accountsMenu) continue;
        for (std::size_t a = 0; a < game.accounts.size(); ++a)
            AppendItem(accountsMenu.Get(), game.accounts[a],
                       kFirstGameCommand + static_cast<UINT>(g * kGameCommandStride + a));
        if (AppendMenuW(submenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(accountsMenu.Get()),
                        base::Utf8ToWide(game.text).c_str()))
            (void)accountsMenu.Release();  // the menu owns it now
    }
}

void FillWaitingTrayGames() {
    if (TrayMenuOpen.games == nullptr || !IsMenu(TrayMenuOpen.games) || !ListTrayGames(TrayMenuOpen)) return;
    FillTrayGames(TrayMenuOpen.games, false);
    TrayMenuOpen.games = nullptr;
    WhenGamesRead(nullptr);
}

void AppendItem(HMENU menu, const TrayMenuItem& item, UINT command) {
    if (item.kind == TrayMenuItem::Kind::Separator) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    UINT flags = MF_STRING;
    if (item.checked) flags |= MF_CHECKED;
    if (item.greyed) flags |= MF_GRAYED;
    const std::wstring textWide = base::Utf8ToWide(item.text);
    AppendMenuW(menu, flags, command, textWide.c_str());
}

// A switch chosen in the menu (with a game to start: not 0); the resident stays.
void SwitchFromMenu(HWND window, const std::wstring& nameWide, const AccountSettings* defaults,
                    std::uint32_t gameAppId = 0) {
    switchFromMenu = true;
    SwitchToAccount(nameWide, /*endWhenSteamRuns=*/false, SignInState::Keep, defaults, gameAppId);
    switchFromMenu = false;
    // Asked for meanwhile: now.
    if (windowWanted) {
        windowWanted = false;
        PostMessageW(window, kOpenWindowMessage, 0, 0);
    }
}

// Watches the menu's own loop: whether the key that closed it was Esc.
LRESULT CALLBACK WatchMenuKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && lParam != 0) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
            menuEscaped = message->wParam == VK_ESCAPE;
        } else if (message->message == WM_LBUTTONDOWN || message->message == WM_RBUTTONDOWN ||
                   message->message == WM_NCLBUTTONDOWN || message->message == WM_NCRBUTTONDOWN) {
            menuEscaped = false;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ShowMenu(HWND window, POINT anchor) {
    // Read anew each time: the file changes at every sign-in. Nothing stays open afterwards.
    AccountRecords accounts;
    SettingsRead settings;
    TrayMenuState state;
    state.switchUnderWay = SwitchUnderWay();
    if (!state.switchUnderWay) {
        const std::wstring steamDirectoryWide = ReadSteamPathWide();
        if (steamDirectoryWide.empty()) {
            state.accounts = TrayAccounts::NoSteamDirectory;
        } else if (!LoadAccountsFromDirectory(steamDirectoryWide, accounts,
                                              [](const std::string&, const std::string&) {})) {
            state.accounts = TrayAccounts::NotParsed;
        }
        state.signedInPosition = ReadSignedInAccount(accounts).position;
        // Sorvella's own settings, read anew too; a file that does not read is told once per change.
        (void)ReadSettingsTelling(settings, /*oncePerChange=*/true);
        state.settings = &settings.settings;
        state.noteText = [](std::string_view noteUtf8) { return std::string(noteUtf8); };
        // The games are read on their own thread, from the first menu on: the resident reads
        // nothing before it is used.
        if (state.accounts == TrayAccounts::Read) StartGameRead(steamDirectoryWide, ListedAccountIds(accounts));
        TrayMenuOpen.steamDirectoryWide = steamDirectoryWide;
    }
    state.startsAtSignIn = StartsAtSignIn();
    const std::vector<TrayMenuItem> items = BuildTrayMenu(accounts, state);

    const base::UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    TrayMenuOpen.accounts = &accounts;
    TrayMenuOpen.state = &state;
    TrayMenuOpen.listed.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == TrayMenuItem::Kind::PlayByGame) {
            base::UniqueMenu games(CreatePopupMenu());
            if (!games) continue;
            const bool reading = !items[i].greyed && !ListTrayGames(TrayMenuOpen);
            if (!items[i].greyed) FillTrayGames(games.Get(), reading);
            if (reading) {
                TrayMenuOpen.games = games.Get();
                WhenGamesRead(FillWaitingTrayGames);
            }
            if (AppendMenuW(menu.Get(), MF_POPUP | MF_STRING | (items[i].greyed ? MF_GRAYED : 0),
                            reinterpret_cast<UINT_PTR>(games.Get()), base::Utf8ToWide(items[i].text).c_str()))
                (void)games.Release();  // the menu owns it now
            continue;
        }
        AppendItem(menu.Get(), items[i], static_cast<UINT>(kFirstCommand + i));
        // What a click on the icon does, in bold.
        if (items[i].kind == TrayMenuItem::Kind::OpenWindow)
            SetMenuDefaultItem(menu.Get(), static_cast<UINT>(kFirstCommand + i), FALSE);
    }
    // The menu closes when the user clicks elsewhere only while the window is in the foreground,
    // and the WM_NULL after it lets the next click open it again.
    SetForegroundWindow(window);
    // Menus open to the left of the point where the user's settings say so (right-handed tablets).
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    menuEscaped = false;
    const base::UniqueHook watch(
        SetWindowsHookExW(WH_MSGFILTER, WatchMenuKeys, nullptr, GetCurrentThreadId()));
    const UINT command = ui::TrackMenu(menu.Get(), align | TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, anchor, window);
    PostMessageW(window, WM_NULL, 0, 0);
    TrayMenuOpen.games = nullptr;
    WhenGamesRead(nullptr);
    std::vector<TrayGame> listed = std::move(TrayMenuOpen.listed);
    TrayMenuOpen = OpenTrayMenu{};
    if (command >= kFirstGameCommand) {
        const std::size_t g = (command - kFirstGameCommand) / kGameCommandStride;
        const std::size_t a = (command - kFirstGameCommand) % kGameCommandStride;
        if (g >= listed.size() || a >= listed[g].accounts.size()) return;
        const SteamAccount chosen = accounts.At(listed[g].accounts[a].position);
        SwitchFromMenu(window, base::Utf8ToWide(chosen.AccountName),
                       SettingsOfName(accounts, chosen.AccountName, settings.settings), listed[g].appId);
        return;
    }
    // Cancelled from the keyboard: the keyboard goes back to the notification area, where the user
    // was. A click elsewhere took the focus where it clicked.
    if (command == 0 && menuEscaped && residentIcon != nullptr) residentIcon->ReturnFocus();
    if (command < kFirstCommand || command - kFirstCommand >= items.size()) return;
    const TrayMenuItem& chosen = items[command - kFirstCommand];
    switch (chosen.kind) {
        case TrayMenuItem::Kind::Account:
            SwitchFromMenu(window, base::Utf8ToWide(accounts.At(chosen.position).AccountName),
                           SettingsOfName(accounts, accounts.At(chosen.position).AccountName, settings.settings));
            break;
        case TrayMenuItem::Kind::MoreAccounts:
        case TrayMenuItem::Kind::OpenWindow:
            PostMessageW(window, kOpenWindowMessage, 0, 0);
            break;
        case TrayMenuItem::Kind::StartAtSignIn:
            (void)SetStartAtSignIn(!state.startsAtSignIn);
            break;
        case TrayMenuItem::Kind::Exit:
            RequestQuit();
            break;
        default:
            break;
    }
}

}  // namespace

struct ResidentWindow::Handlers {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        static const UINT showRequest = RegisterWindowMessageW(kShowMessageName);
        auto* self = reinterpret_cast<ResidentWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<ResidentWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self == nullptr || !self->icon_) return DefWindowProcW(window, message, wParam, lParam);
        TrayIcon& icon = *self->icon_;
        if (message == taskbarCreated && taskbarCreated != 0) {
            // The notification area was made anew (or only now, or at another scale): the icon
            // comes (back).
            icon.Recreate();
            return 0;
        }
        if (message == showRequest && showRequest != 0) {
            // A second start: the icon, if it is missing, and the window.
            if (!icon.Added()) (void)icon.Add();
            PostMessageW(window, kOpenWindowMessage, 0, 0);
            return 0;
        }
        switch (message) {
            case kTrayCallbackMessage:
                switch (LOWORD(lParam)) {
                    case WM_CONTEXTMENU:
                        ShowMenu(window, POINT{GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)});
                        return 0;
                    case NIN_SELECT:
                    case NIN_KEYSELECT:
                        PostMessageW(window, kOpenWindowMessage, 0, 0);
                        return 0;
                    default:
                        return 0;
                }
            case kOpenWindowMessage:
                OpenWindow();
                return 0;
            case WM_TIMER:
                if (wParam == TrayIcon::kAddTimer) icon.OnAddTimer();
                return 0;
            case WM_DPICHANGED:
                icon.ChangeDpi(LOWORD(wParam));
                return 0;
            case WM_DISPLAYCHANGE:
            case WM_SETTINGCHANGE:
                icon.FollowScale();
                return 0;
            case WM_CLOSE:
                // Asked to close from outside (taskkill without /f does this): as "退出".
                RequestQuit();
                return 0;
            case WM_ENDSESSION:
                // The icon goes with the release registered for it.
                if (wParam != FALSE) base::EndProgram(0);
                return 0;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    }
};

ResidentWindow::ResidentWindow(HMODULE iconModule, TrayIcon::NotifyFunction notify) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Handlers::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kResidentClass;
    (void)RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kResidentClass, L"Sorvella", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, windowClass.hInstance, this);
    AllowMessage(window_, RegisterWindowMessageW(L"TaskbarCreated"));
    AllowMessage(window_, RegisterWindowMessageW(kShowMessageName));
    icon_ = std::make_unique<TrayIcon>(window_, kTrayIconId, kTrayCallbackMessage, iconModule, notify);
    residentWindow = window_;
    residentIcon = icon_.get();
    base::RegisterPartRelease(RemoveResidentIcon);
}

ResidentWindow::~ResidentWindow() {
    base::RegisterPartRelease(nullptr);
    residentIcon = nullptr;
    residentWindow = nullptr;
    icon_.reset();
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

namespace {

// A second start: the resident of this session shows its icon and its window. The resident may
// be starting itself, so its window is looked for a while.
Outcome AskResidentToShow() {
    const UINT showRequest = RegisterWindowMessageW(kShowMessageName);
    const DWORD start = GetTickCount();
    for (;;) {
        HWND resident = FindWindowW(kResidentClass, nullptr);
        if (resident != nullptr) {
            // The resident may not come to the front on its own; this start, which the user just
            // made, may let it.
            DWORD processId = 0;
            (void)GetWindowThreadProcessId(resident, &processId);
            if (processId != 0) (void)AllowSetForegroundWindow(processId);
            return showRequest != 0 && PostMessageW(resident, showRequest, 0, 0) ? Outcome::Done
                                                                                 : Outcome::ResidentNotFound;
        }
        if (GetTickCount() - start >= kFindResidentMs) return Outcome::ResidentNotFound;
        Sleep(kFindResidentStepMs);
    }
}

}  // namespace

int RunResident() {
    const base::UniqueKernelHandle running(CreateMutexW(nullptr, FALSE, kResidentMutex));
    // Another resident on this session: it shows its window, and this start ends.
    if (running && GetLastError() == ERROR_ALREADY_EXISTS)
        return static_cast<int>(ExitCodeOf(AskResidentToShow()));
    KeepProgramAfterSwitch(CloseWindowAfterSwitch, ShowSwitchInTip);
    {
        const ResidentWindow resident(GetModuleHandleW(nullptr));
        MSG message{};
        for (;;) {
            const BOOL result = GetMessageW(&message, nullptr, 0, 0);
            if (result == 0 || result == -1) break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    KeepProgramAfterSwitch(nullptr, nullptr);
    return 0;
}
