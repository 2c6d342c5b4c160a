#include "app/StartUp.h"

#include "accounts/LoadAccounts.h"
#include "app/AccountPicker.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Resident.h"
#include "app/Switch.h"
#include "base/ProgramEnd.h"
#include "base/Text.h"
#include "ui/Toolkit.h"

namespace {
// GDI+ TextRenderingHintClearTypeGridFit.
constexpr int kClearTypeGridFit = 5;
}  // namespace

int StartUp() {
    RequestedUserWide.clear();
    ReadCommandArgs(CommandArgsWide);
    std::wstring stateWide;
    bool stateGiven = false;
    bool trayGiven = false;
    for (const std::wstring& argument : CommandArgsWide) {
        // -tray is the program's own and never reaches the client.
        if (IsTraySwitch(argument)) {
            trayGiven = true;
            continue;
        }
        SortArgument(argument, RequestedUserWide, stateWide, stateGiven, PassThroughArgumentsWide);
    }

    ui::SetDefaultFont("微软雅黑", 12, kClearTypeGridFit);
    // With -user= the switch wins and -tray is ignored.
    if (trayGiven && RequestedUserWide.empty()) return RunResident();
    BuildMainWindow();
    // A state the program does not know is told before anything is read, stopped or written.
    SignInState state = SignInState::Keep;
    if (stateGiven && !ParseSignInStateName(stateWide, state)) {
        ShowProgramMessage("无效的状态",
                           "未知的登录状态：" + base::WideToCp936(stateWide) + "（可用 online、invisible、offline）");
        base::EndProgram(0);
    }
    (void)LoadAccounts(AccountList, SteamDirectoryWide, ShowProgramMessage);
    FillAccountPicker();
    // Without -user= a state changes nothing.
    if (!RequestedUserWide.empty()) SwitchToAccount(RequestedUserWide, /*endWhenSteamRuns=*/true, state);
    ShowMainWindow();
    RunMessageLoop(MainWindow, 1);
    return 0;
}

WPARAM RunMessageLoop(HWND window, int /*flag*/) {
    MSG message{};
    // The window is tested right after each dispatch: closing it ends the loop at once,
    // without waiting for another message.
    while (IsWindow(window)) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0 || result == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return message.wParam;
}
