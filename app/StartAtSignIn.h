#pragma once
// "开机时启动": Windows starts the resident at sign-in through a value of the current user's Run
// key, the one setting Sorvella keeps, and it keeps it in Windows' own place.
#include <cstddef>
#include <string>
#include <string_view>

// The value under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run.
inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"Sorvella";
// Windows documents a Run value's command line as at most 260 characters.
inline constexpr std::size_t kLongestRunCommand = 260;

// The command that starts the resident: the program's full path in double quotes, then -tray.
[[nodiscard]] std::wstring RunCommandFor(std::wstring_view programPathWide);

// Whether Windows takes the command as a Run value (at most kLongestRunCommand characters).
[[nodiscard]] bool RunCommandFits(std::wstring_view commandWide) noexcept;

// The program a command names: its first word, which runs to the next double quote when the
// command begins with one (blanks before it skipped), else to the first blank or tab.
[[nodiscard]] std::wstring_view CommandProgram(std::wstring_view commandWide) noexcept;

// Whether the Run value names this program (compared without case, as Windows compares paths).
[[nodiscard]] bool StartsAtSignIn();
// Writes the value (on) or removes it (off); false, after telling the user where that has a
// reason of its own (a path too long for the value), when it could not be done.
bool SetStartAtSignIn(bool on);
// This program's full path (UTF-16), however long.
[[nodiscard]] std::wstring ProgramPathWide();
