#include "app/StartUp.h"

#include "accounts/LoadAccounts.h"
#include "app/AccountPicker.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Switch.h"
#include "ui/Toolkit.h"

namespace {
// GDI+ TextRenderingHintClearTypeGridFit.
constexpr int kClearTypeGridFit = 5;
}  // namespace

int StartUp() {
    RequestedUserWide.clear();
    ReadCommandArgs(CommandArgsWide);
    for (const std::wstring& argument : CommandArgsWide)
        SortArgument(argument, RequestedUserWide, PassThroughArgumentsWide);

    ui::SetDefaultFont("微软雅黑", 12, kClearTypeGridFit);
    BuildMainWindow();
    (void)LoadAccounts(AccountList, ShowProgramMessage);
    FillAccountPicker();
    if (!RequestedUserWide.empty()) SwitchToAccount(RequestedUserWide, /*endWhenSteamRuns=*/true);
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
