#include <windows.h>

#include "app/MainWindow.h"

// After <windows.h>, which it builds on.
#include <shellapi.h>

#include "app/AccountMenu.h"
#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/Switch.h"
#include "base/SystemLibrary.h"
#include "base/UiText.h"
#include "res/Resource.h"
#include "res/Version.h"
#include "ui/Toolkit.h"

#ifndef SORVELLA_ABOUT_URL
#error "SORVELLA_ABOUT_URL must be set by the build"
#endif

namespace {

constexpr int kOpaque = 255;

// The Launch button's image: the program's own .ico file, kept as raw bytes in the resources.
void GiveLaunchIcon() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found =
        FindResourceW(module, MAKEINTRESOURCEW(IDR_LAUNCH_ICON), MAKEINTRESOURCEW(10) /*RT_RCDATA*/);
    if (found == nullptr) return;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return;
    LaunchButton.SetIconImage(bytes, SizeofResource(module, found));
}

}  // namespace

void BuildMainWindow() {
    MainWindow = MainPage.CreateTopLevel(SORVELLA_CAPTION, 272, 215);
    MainPage.Bind(MainWindow, kOpaque, ui::kCaptionTitle | ui::kCaptionClose | ui::kCaptionMinimize);

    AccountPicker.Create(MainPage.ParentHandle(), 30, 40, 180, 20);
    AccountPicker.SetAccessibleName(base::Say(base::UiText::kAccountFieldName));
    NicknameLabel.Create(MainPage.ParentHandle(), 30, 70, 200, 20, base::Say(base::UiText::kNicknameLabel));
    LastLoginLabel.Create(MainPage.ParentHandle(), 30, 100, 160, 20,
                          base::Say(base::UiText::kLastLoginLabel));

    LaunchButton.Create(MainPage.ParentHandle(), 28, 130, 80, 40, base::Say(base::UiText::kLaunchButton));
    GiveLaunchIcon();
    LaunchButton.OnClick(LaunchSelectedAccount);
    // Enter launches wherever the focus is, except on another button.
    LaunchButton.SetDefault();

    NewButton.Create(MainPage.ParentHandle(), 122, 130, 40, 40, base::Say(base::UiText::kNewButton));
    NewButton.SetTooltip(base::Say(base::UiText::kNewTooltip));
    NewButton.OnClick(PrepareNewAccount);

    AboutButton.Create(MainPage.ParentHandle(), 172, 130, 40, 40, base::Say(base::UiText::kAboutButton));
    AboutButton.OnClick(OpenAboutPage);

    // The shown account's avatar, in the free space right of the second detail line and About.
    AvatarPicture.Create(MainPage.ParentHandle(), 222, 92, 40, 40);
    AvatarPicture.SetAccessibleName(base::Say(base::UiText::kAvatarName));

    AccountPicker.OnSelectionChanged(ShowAccountDetails);
    AccountPicker.SetItemPictures(AvatarFileOfItem);
    AccountPicker.OnContextMenu(ShowAccountFieldMenu);
}

void ShowMainWindow() { MainPage.Show(SW_SHOWNORMAL); }

void OpenAboutPage() {
    // Nothing is reported when no browser opens (shell32, loaded on the first click, included):
    // the result is not looked at.
    const auto shellExecute =
        base::SystemFunction<decltype(&::ShellExecuteA)>(L"shell32.dll", "ShellExecuteA");
    if (shellExecute != nullptr)
        (void)shellExecute(nullptr, "open", SORVELLA_ABOUT_URL, nullptr, nullptr, SW_SHOWNORMAL);
}
