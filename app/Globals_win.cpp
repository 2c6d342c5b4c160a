#include "app/Globals.h"

#include "app/AccountPicker.h"
#include "games/GameRead.h"
#include "games/InstalledGames.h"
#include "ui/Toolkit.h"

std::wstring RequestedUserWide;
std::vector<std::wstring> CommandArgsWide;
std::wstring PassThroughArgumentsWide;
HWND MainWindow = nullptr;
ui::Page MainPage;
ui::DropDownList AccountPicker;
ui::Label NicknameLabel;
ui::Label LastLoginLabel;
ui::Button LaunchButton;
ui::Button NewButton;
ui::Button AboutButton;
ui::Picture AvatarPicture;
AccountRecords AccountList;
std::wstring SteamDirectoryWide;

namespace {
template <typename T>
void ReleaseText(T& value) noexcept {
    T().swap(value);
}
}  // namespace

void ReleaseGlobalState() noexcept {
    // First: a read of the games under way stops before anything it might use goes.
    (void)StopGameRead();
    ReleaseText(RequestedUserWide);
    for (std::wstring& arg : CommandArgsWide) ReleaseText(arg);
    ReleaseText(CommandArgsWide);
    ReleaseText(PassThroughArgumentsWide);
    // The controls and the page hold GDI+ objects, so the toolkit itself goes after them.
    ReleaseMainWindow();
    ui::ShutdownModule();
}

void ReleaseMainWindow() noexcept {
    MainPage.Release();
    MainWindow = nullptr;
    AccountPicker.Release();
    NicknameLabel.Release();
    LastLoginLabel.Release();
    LaunchButton.Release();
    NewButton.Release();
    AboutButton.Release();
    AvatarPicture.Release();
    ReleaseAvatarLookup();
    AccountList.Clear();
    ReleaseText(SteamDirectoryWide);
}

void ShowMainWindowMessage(const std::string& title, const std::string& text) {
    ui::ShowMessageBox(MainWindow, text, title, MB_ICONINFORMATION);
}
