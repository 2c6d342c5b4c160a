#pragma once
// Program-wide state. All of it lives for the whole run and is released by EndProgram, in the
// order ReleaseGlobalState gives.
#include <windows.h>

#include <string>
#include <vector>

#include "accounts/AccountList.h"
#include "base/Language.h"
#include "base/ProgramMessage.h"
#include "ui/Picture.h"
#include "ui/Toolkit.h"

// The command line's texts stay UTF-16 (as CommandLineToArgvW gives them) all the way to the
// registry and the client's command line.
extern std::wstring RequestedUserWide;
extern std::vector<std::wstring> CommandArgsWide;
extern std::wstring PassThroughArgumentsWide;
extern HWND MainWindow;
extern ui::Page MainPage;
extern ui::DropDownList AccountPicker;
extern ui::Label NicknameLabel;
extern ui::Label LastLoginLabel;
extern ui::Button LaunchButton;
extern ui::Button NewButton;
extern ui::Button AboutButton;
// The shown account's avatar, beside the details.
extern ui::Picture AvatarPicture;
extern AccountRecords AccountList;
// The Steam directory the accounts were read from; the avatars are looked for there too.
extern std::wstring SteamDirectoryWide;

// Releases the state above; registered with base::RegisterRelease at process start.
void ReleaseGlobalState() noexcept;
// Releases the window, its controls and the accounts read for it, and leaves the toolkit
// running: the resident builds the window anew each time it is opened.
void ReleaseMainWindow() noexcept;

// The program's message box: owned by MainWindow, information icon, button "确认". Handed to
// base/ProgramMessage.h at process start; everything calls it as ShowProgramMessage.
void ShowMainWindowMessage(const std::string& title, const std::string& text);
