#pragma once
// "开机时启动": Windows starts the resident at sign-in through a value of the current user's Run
// key, the one setting Sorvella keeps, and it keeps it in Windows' own place. Task Manager's
// Startup tab and Settings keep a switch of their own for that value, which Windows obeys too.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/ProgramPath.h"

// The value under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run.
inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"Sorvella";
// Task Manager's and Settings' switch for each Run value: a REG_BINARY of the same name here.
inline constexpr const wchar_t* kStartupApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// Windows documents a Run value's command line as at most 260 characters.
inline constexpr std::size_t kLongestRunCommand = 260;

// The command that starts the resident: the program's full path in double quotes, then -tray,
// then the arguments the resident hands on to the client, as the command line gave them
// (passThroughWide: each after a blank, quoted where CommandLineToArgvW's rules need it).
[[nodiscard]] std::wstring RunCommandFor(std::wstring_view programPathWide,
                                         std::wstring_view passThroughWide);

// Whether Windows takes the command as a Run value (at most kLongestRunCommand characters).
[[nodiscard]] bool RunCommandFits(std::wstring_view commandWide) noexcept;

// The program a command names: its first word, which runs to the next double quote when the
// command begins with one (blanks before it skipped), else to the first blank or tab.
[[nodiscard]] std::wstring_view CommandProgram(std::wstring_view commandWide) noexcept;

// Whether Task Manager's switch lets Windows run the value: no switch at all (present false), or
// one whose first byte is 02 or 06. Any other first byte, or none, is "disabled".
[[nodiscard]] bool StartupApprovedEnabled(bool present, std::string_view bytes) noexcept;

// Whether the Run value names this program (compared without case, as Windows compares paths)
// and Task Manager's switch does not disable it: what Windows will do at the next sign-in.
[[nodiscard]] bool StartsAtSignIn();
// On: writes the Run value and deletes Task Manager's switch (so the value is enabled); off:
// deletes both. False, after telling the user why, when it could not be done: the program runs
// from a temporary folder, the command is too long for a Run value, the registry refused.
bool SetStartAtSignIn(bool on);
// Whether path lies in folder or below it (both full paths; compared in their long forms,
// without case, at a folder boundary: "C:\Temp2" is not in "C:\Temp").
[[nodiscard]] bool PathIsInFolder(const std::wstring& pathWide, const std::wstring& folderWide);
