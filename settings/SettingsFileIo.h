#pragma once
// Where Sorvella.ini is, reading it, and changing one key in it through the same complete
// replacement as Steam's files (a temporary file, flushed, moved over, the file as read kept as
// Sorvella.ini.bak). The rules of the text are in SettingsFile.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "settings/SettingsFile.h"

// The settings file as one read found it.
struct SettingsRead {
    // Where the file is, or where the first change makes it.
    std::wstring pathWide;
    bool exists = false;
    SettingsProblem problem = SettingsProblem::None;
    std::size_t line = 0;           // UnparsedLine: the line
    unsigned long systemError = 0;  // SystemError: the Windows error
    std::uint64_t size = 0;         // the file's size and last write when read: what tells one
    std::uint64_t lastWrite = 0;    // state of the file from the next
    // The read-only attribute is set: the settings are used, never changed.
    bool readOnly = false;
    // A copy Windows kept in the user's VirtualStore for this file (a write it once redirected
    // there), told so the user can move it; never read. Empty when there is none.
    std::wstring virtualStoreCopyWide;
    // Empty when the file does not read.
    Settings settings;
};

// Sorvella.ini beside the program when a file of that name is there (portable use), otherwise
// %APPDATA%\Sorvella\Sorvella.ini (the known folder of roaming application data, looked up only
// when APPDATA is unset or not an absolute path). Read whole; a file that does not read leaves
// settings empty and says why. A start without settings opens two names and loads no library.
void ReadSettingsFile(SettingsRead& read);

// "PATH（REASON）" for the boxes, UTF-8.
[[nodiscard]] std::string SettingsProblemDetail(const SettingsRead& read);
// "PATH: REASON", UTF-8, for -list's settingsError.
[[nodiscard]] std::string SettingsProblemReport(const SettingsRead& read);

// What a file that reads still has to tell, one "PATH（REASON）" a line (UTF-8): its unusable
// values (those of section only, when section is given) and a VirtualStore copy (only when no
// section is given). Empty when there is nothing.
[[nodiscard]] std::string SettingsNoticeDetail(const SettingsRead& read,
                                               const std::string* section = nullptr);

// Changes one key in the file as it is now: it is read again and checked; decide is handed the
// settings read then and fills in the change; only that key's bytes change, and only when the
// result reads back with exactly that change. A file changed on disk between the read and the
// move is read and edited again. One writer at a time: the mutex SettingsMutexName names is held
// from the read to the move (waited for up to 2 s, the window painted meanwhile; then
// AnotherWriter). A read-only file is not changed (ReadOnly). The folder of the file in %APPDATA%
// is made on the first change. Returns false when nothing was written, result then saying why;
// on success result holds the file as written.
bool ChangeSettingsFile(const SettingDecision& decide, SettingsRead& result);

// The name of the mutex a change of the file at pathWide holds (SettingsMutexName of its final
// path, upper-cased; of its folder's final path and its name while it is not there).
[[nodiscard]] std::wstring SettingsMutexNameOf(const std::wstring& pathWide);

// The settings the program works with: read at start (the window) or when the menu opens (the
// resident), and after each change.
extern SettingsRead ProgramSettings;

// Whether the file as read now has not been told about yet: the resident tells a file that does
// not read once per change of the file.
[[nodiscard]] bool SettingsProblemIsNew(const SettingsRead& read);

// Reads the file into read; one that does not read is told in the box "无法读取设置" (every time,
// or with oncePerChange only when that state of the file was not told yet) and read.settings
// stays empty: the program works without the settings. A file that reads tells its notices
// (SettingsNoticeDetail) in the same box, by the same rule. Returns whether the file read.
bool ReadSettingsTelling(SettingsRead& read, bool oncePerChange);

// For a switch by -user=: a file that does not read is told, and so are unusable values in the
// account's section (section; none when the account is not in the list), nothing else. Returns
// false when something was told: the run then ends as one without the account's settings.
bool ReadSettingsTellingFor(SettingsRead& read, const std::string* section);
