#include "app/StartUp.h"

#include "accounts/AccountFile.h"
#include "accounts/SteamPath.h"
#include "app/AccountPicker.h"
#include "app/ActiveProcess_win.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/ListCommand_win.h"
#include "app/MainWindow.h"
#include "app/Switch.h"
#include "base/Language.h"
#include "base/ProgramEnd.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/GameMenu.h"
#include "games/InstalledGames.h"
#include "settings/AccountOrder.h"
#include "settings/SettingsFileIo.h"
#include "switching/Outcome.h"
#include "ui/Toolkit.h"

namespace {
// GDI+ TextRenderingHintClearTypeGridFit.
constexpr int kClearTypeGridFit = 5;

// -play=APPID: the account that played the game last among those the window lists (hidden ones
// included), else the one signed in now, else the preselected one; -user= names it instead. The
// switch starts the game; the window comes up as after -user= when the switch leaves the program
// running.
void PlayGame(std::uint32_t appId, SignInState state, bool withoutSettings) {
    std::size_t preselected = 0;
    const std::vector<std::size_t> positions =
        WindowOrderPositions(AccountList, ProgramSettings.settings, preselected);
    std::size_t position = 0;
    std::wstring accountWide = RequestedUserWide;
    const AccountSettings* defaults = nullptr;
    if (accountWide.empty()) {
        position = NewestPlayerOf(ReadAccountsPlayTimes(SteamDirectoryWide, AccountList, positions), appId);
        if (position == 0) position = ReadSignedInAccount(AccountList).position;
        if (position == 0) position = preselected;
        if (position == 0 && !positions.empty()) position = positions.front();
        if (position == 0) {
            ShowProgramMessage(base::Say(base::UiText::kFailedTitle), base::Say(base::UiText::kNoAccounts));
            base::EndProgram(ExitCodeOf(Outcome::NoAccountSelected));
        }
        accountWide = base::Utf8ToWide(AccountList.At(position).AccountName);
        defaults = SettingsOfRecord(AccountList, position, ProgramSettings.settings);
    } else {
        defaults = SettingsOfName(AccountList, base::WideToUtf8(accountWide), ProgramSettings.settings);
    }
    SwitchWithoutSettings(withoutSettings);
    SwitchToAccount(accountWide, /*endWhenSteamRuns=*/true, state, defaults, appId);
    SwitchWithoutSettings(false);
}

}  // namespace

int StartUp(ResidentFunction runResident) {
    RequestedUserWide.clear();
    ReadCommandArgs(CommandArgsWide);
    std::wstring stateWide;
    bool stateGiven = false;
    bool trayGiven = false;
    bool listGiven = false;
    bool listGames = false;
    bool playGiven = false;
    std::wstring playWide;
    Language languageArgument = Language::kChinese;
    ProgramLanguageGiven = false;
    for (const std::wstring& argument : CommandArgsWide) {
        // -tray is the program's own and never reaches the client.
        if (IsTraySwitch(argument)) {
            trayGiven = true;
            continue;
        }
        // So are -list, -list=games and -play=.
        bool games = false;
        if (IsListSwitch(argument, games)) {
            listGiven = true;
            listGames = listGames || games;
            continue;
        }
        if (IsPlaySwitch(argument)) {
            playGiven = true;
            playWide = argument.substr(6);
            continue;
        }
        // So is -lang=: the last one that names a language chooses; other values choose nothing.
        if (IsLanguageSwitch(argument)) {
            if (ParseLanguageSwitch(argument, languageArgument)) ProgramLanguageGiven = true;
            continue;
        }
        SortArgument(argument, RequestedUserWide, stateWide, stateGiven, PassThroughArgumentsWide);
    }

    ProgramLanguage = ReadProgramLanguage(ProgramLanguageGiven, languageArgument);
    base::SetUiLanguage(ProgramLanguage);
    // A script's question: answered on the standard output, and nothing else happens.
    if (listGiven) return RunListCommand(listGames);
    // English is drawn in the system's message font; Chinese in its own face where installed.
    ui::SetDefaultFont(ProgramLanguage == Language::kEnglish ? "" : "微软雅黑", 12, kClearTypeGridFit);
    // With -user= or -play= the switch wins and -tray is ignored.
    if (trayGiven && RequestedUserWide.empty() && !playGiven) return runResident();
    // A state the program does not know is told before anything is read, stopped or written.
    SignInState state = SignInState::Keep;
    if (stateGiven && !ParseSignInStateName(stateWide, state)) {
        ShowProgramMessage(base::Say(base::UiText::kInvalidStateTitle),
                           base::SayWith(base::UiText::kUnknownState, base::WideToUtf8(stateWide)));
        base::EndProgram(ExitCodeOf(Outcome::InvalidState));
    }
    // So is a game number out of range.
    std::uint32_t playAppId = 0;
    if (playGiven && !ParseGameNumber(playWide, playAppId)) {
        ShowProgramMessage(base::Say(base::UiText::kInvalidGameTitle),
                           base::SayWith(base::UiText::kUnknownGame, base::WideToUtf8(playWide)));
        base::EndProgram(ExitCodeOf(Outcome::InvalidGame));
    }
    // Without the Steam directory there is nothing this program can do.
    SteamDirectoryWide = ReadSteamPathWide();
    if (SteamDirectoryWide.empty()) {
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle),
                           base::Say(base::UiText::kSteamFolderUnread));
        base::EndProgram(ExitCodeOf(Outcome::SteamFolderUnread));
    }
    // The list is read before the window is built, and -user= switches before it too: a switch
    // that starts the client ends the program, and the window, which the switch does not use,
    // would only hold it up. A file that does not read is told first, as the window would tell
    // it. A switch that does not end the program leaves the window to come up as it does without
    // -user=, which a state does not change.
    // A file told as not reading is the run's outcome until a switch follows it.
    if (!LoadAccountsFromDirectory(SteamDirectoryWide, AccountList, ShowProgramMessage))
        NoteRunOutcome(Outcome::AccountFileUnread);
    // Sorvella's own settings: a file that does not read is told, and everything goes on without
    // them (a -user= switch without the account's defaults).
    // With -user=, a value that cannot be used is told only in that account's own section (with
    // -play= alone the account is chosen later: only a file that does not read is told).
    if (RequestedUserWide.empty() && !playGiven)
        (void)ReadSettingsTelling(ProgramSettings, /*oncePerChange=*/true);
    if (playGiven || !RequestedUserWide.empty()) {
        const std::string section =
            RequestedUserWide.empty() ? std::string()
                                      : SectionOfName(AccountList, base::WideToUtf8(RequestedUserWide));
        const bool settingsRead =
            ReadSettingsTellingFor(ProgramSettings, section.empty() ? nullptr : &section);
        if (playGiven) {
            PlayGame(playAppId, state, !settingsRead);
        } else {
            SwitchWithoutSettings(!settingsRead);
            SwitchToAccount(RequestedUserWide, /*endWhenSteamRuns=*/true, state,
                            SettingsOfName(AccountList, base::WideToUtf8(RequestedUserWide),
                                           ProgramSettings.settings));
            SwitchWithoutSettings(false);
        }
    }
    BuildMainWindow();
    FillAccountPicker();
    ShowMainWindow();
    StartListedGameRead(SteamDirectoryWide, AccountList);
    RunMessageLoop(MainWindow, 1);
    return static_cast<int>(ExitCodeOf(LastRunOutcome()));
}

WPARAM RunMessageLoop(HWND window, int /*flag*/) {
    // Besides messages the loop waits for what says that another account may be signed in now:
    // a change under ActiveProcess, and the end of the client that signed it in (a client that is
    // terminated or crashes leaves ActiveProcess as it was). No timer and no thread of its own:
    // the mark follows as soon as either happens. The watch is armed before the values are read.
    ActiveProcessWatch watch;
    watch.Arm();
    base::UniqueKernelHandle client = ShowSignedInAccount();
    MSG message{};
    // The window is tested right after each dispatch: closing it ends the loop at once,
    // without waiting for another message.
    while (IsWindow(window)) {
        MSG queued{};
        if (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) {
            message = queued;
            if (message.message == WM_QUIT) break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        HANDLE handles[2];
        DWORD count = 0;
        if (watch.Event() != nullptr) handles[count++] = watch.Event();
        if (client) handles[count++] = client.Get();
        // MWMO_INPUTAVAILABLE: input that came while the queue was being emptied wakes it too.
        const DWORD woken = MsgWaitForMultipleObjectsEx(count, count != 0 ? handles : nullptr, INFINITE,
                                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0 + count) continue;
        if (woken < WAIT_OBJECT_0 + count) {
            if (handles[woken - WAIT_OBJECT_0] == watch.Event()) watch.Arm();
            client = ShowSignedInAccount();
            continue;
        }
        // The wait itself failed: messages only from here, as a plain loop would wait.
        watch.Stop();
        client.Reset();
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0 || result == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return message.wParam;
}
