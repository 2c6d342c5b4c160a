#include "app/StartUp.h"

#include "accounts/AccountFile.h"
#include "accounts/SteamPath.h"
#include "app/AccountPicker.h"
#include "app/ActiveProcess_win.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Switch.h"
#include "base/Language.h"
#include "base/ProgramEnd.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "settings/AccountOrder.h"
#include "settings/SettingsFileIo.h"
#include "switching/Outcome.h"
#include "ui/Toolkit.h"

namespace {
// GDI+ TextRenderingHintClearTypeGridFit.
constexpr int kClearTypeGridFit = 5;
}  // namespace

int StartUp(ResidentFunction runResident) {
    RequestedUserWide.clear();
    ReadCommandArgs(CommandArgsWide);
    std::wstring stateWide;
    bool stateGiven = false;
    bool trayGiven = false;
    Language languageArgument = Language::kChinese;
    ProgramLanguageGiven = false;
    for (const std::wstring& argument : CommandArgsWide) {
        // -tray is the program's own and never reaches the client.
        if (IsTraySwitch(argument)) {
            trayGiven = true;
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
    ui::SetDefaultFont("微软雅黑", 12, kClearTypeGridFit);
    // With -user= the switch wins and -tray is ignored.
    if (trayGiven && RequestedUserWide.empty()) return runResident();
    // A state the program does not know is told before anything is read, stopped or written.
    SignInState state = SignInState::Keep;
    if (stateGiven && !ParseSignInStateName(stateWide, state)) {
        ShowProgramMessage(base::Say(base::UiText::kInvalidStateTitle),
                           base::SayWith(base::UiText::kUnknownState, base::WideToUtf8(stateWide)));
        base::EndProgram(ExitCodeOf(Outcome::InvalidState));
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
    const bool settingsRead = ReadSettingsTelling(ProgramSettings, /*oncePerChange=*/false);
    if (!RequestedUserWide.empty()) {
        SwitchWithoutSettings(!settingsRead);
        SwitchToAccount(
            RequestedUserWide, /*endWhenSteamRuns=*/true, state,
            SettingsOfName(AccountList, base::WideToUtf8(RequestedUserWide), ProgramSettings.settings));
        SwitchWithoutSettings(false);
    }
    BuildMainWindow();
    FillAccountPicker();
    ShowMainWindow();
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
