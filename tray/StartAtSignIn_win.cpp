#include <windows.h>

#include "app/Globals.h"
#include "base/Handles.h"
#include "base/Registry.h"
#include "base/UiText.h"
#include "tray/StartAtSignIn.h"

namespace {

// The long form of a full path (each short 8.3 name spelled out), or the path as given where the
// system cannot say (it does not exist).
std::wstring LongPathWide(const std::wstring& pathWide) {
    std::wstring longPath(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetLongPathNameW(pathWide.c_str(), &longPath[0], static_cast<DWORD>(longPath.size()));
        if (length == 0) return pathWide;
        if (length < longPath.size()) {
            longPath.resize(length);
            return longPath;
        }
        longPath.resize(length);
    }
    return pathWide;
}

// Without the backslashes at its end ("C:\" becomes "C:").
std::wstring WithoutTrailingBackslash(std::wstring pathWide) {
    while (!pathWide.empty() && pathWide.back() == L'\\') pathWide.pop_back();
    return pathWide;
}

// Whether this program runs from the user's temporary folder or below it, as when it is opened
// straight out of a zip: the folder may be cleaned before the next sign-in.
bool RunsFromTemporaryFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return false;
    const std::wstring program = ProgramPathWide();
    const std::size_t slash = program.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    return PathIsInFolder(program.substr(0, slash), std::wstring(temp, length));
}

// Task Manager's switch for the value: whether it is there, and its bytes.
bool ReadStartupApproved(std::string& bytes) {
    DWORD size = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, RRF_RT_ANY, nullptr,
                                  nullptr, &size);
    if (status != ERROR_SUCCESS) return status != ERROR_FILE_NOT_FOUND;
    bytes.assign(size, '\0');
    if (size == 0) return true;
    status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, RRF_RT_ANY, nullptr,
                          &bytes[0], &size);
    // Changed between the two reads: what is there now is unknown, and unknown is not "enabled".
    if (status != ERROR_SUCCESS) size = 0;
    bytes.resize(size);
    return true;
}

bool DeleteValueOf(HKEY key, const wchar_t* valueName) {
    const LSTATUS removed = RegDeleteValueW(key, valueName);
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

// Deletes Task Manager's switch for the value; no switch (nor its key) is no failure.
bool DeleteStartupApproved() {
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kStartupApprovedKey, 0, KEY_SET_VALUE, &opened);
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS) return false;
    const base::UniqueKey key(opened);
    return DeleteValueOf(key.Get(), kRunValueName);
}

}  // namespace

bool PathIsInFolder(const std::wstring& pathWide, const std::wstring& folderWide) {
    const std::wstring path = WithoutTrailingBackslash(LongPathWide(pathWide));
    const std::wstring folder = WithoutTrailingBackslash(LongPathWide(folderWide));
    if (folder.empty() || path.size() < folder.size()) return false;
    if (path.size() > folder.size() && path[folder.size()] != L'\\') return false;
    return CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

bool StartsAtSignIn() {
    const std::wstring value = base::ReadRegistryWideText(kRunKey, kRunValueName);
    const std::wstring_view named = CommandProgram(value);
    const std::wstring self = ProgramPathWide();
    if (named.empty() || self.empty()) return false;
    if (CompareStringOrdinal(named.data(), static_cast<int>(named.size()), self.data(),
                             static_cast<int>(self.size()), TRUE) != CSTR_EQUAL)
        return false;
    std::string approved;
    const bool present = ReadStartupApproved(approved);
    return StartupApprovedEnabled(present, approved);
}

bool SetStartAtSignIn(bool on) {
    std::wstring command;
    if (on) {
        if (RunsFromTemporaryFolder()) {
            ShowProgramMessage(base::Say(base::UiText::kNoStartAtSignInTitle),
                               base::Say(base::UiText::kRunsFromTemporaryFolder));
            return false;
        }
        // A language chosen by -lang= is chosen again at sign-in.
        command = RunCommandFor(ProgramPathWide(),
                                ProgramLanguageGiven
                                    ? L" " + LanguageArgument(ProgramLanguage) + PassThroughArgumentsWide
                                    : PassThroughArgumentsWide);
        if (!RunCommandFits(command)) {
            ShowProgramMessage(base::Say(base::UiText::kFailedTitle),
                               base::Say(base::UiText::kRunCommandTooLong));
            return false;
        }
    }
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created,
                        nullptr) != ERROR_SUCCESS) {
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle), base::Say(base::UiText::kWriteFailed));
        return false;
    }
    const base::UniqueKey key(created);
    bool written = false;
    if (on) {
        const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
        written = RegSetValueExW(key.Get(), kRunValueName, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(command.c_str()), bytes) == ERROR_SUCCESS;
    } else {
        written = DeleteValueOf(key.Get(), kRunValueName);
    }
    // On: the value is enabled, whatever Task Manager's switch said before. Off: no switch is
    // left for a value that is gone.
    if (!written || !DeleteStartupApproved()) {
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle), base::Say(base::UiText::kWriteFailed));
        return false;
    }
    return true;
}
