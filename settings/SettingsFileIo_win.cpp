#include "settings/SettingsFileIo.h"

#include <windows.h>

#include "accounts/SteamFileIo.h"
#include "base/Decimal.h"
#include "base/Handles.h"
#include "base/ProgramMessage.h"
#include "base/ProgramPath.h"
#include "base/SystemLibrary.h"
#include "base/UiText.h"
#include "base/Utf8.h"

SettingsRead ProgramSettings;

namespace {

constexpr const wchar_t* kFileName = L"Sorvella.ini";
constexpr const wchar_t* kBackupSuffix = L".bak";
// A file held by another program is tried again for about a second.
constexpr DWORD kHeldRetryMilliseconds = 1000;
constexpr DWORD kHeldRetryPause = 50;

std::uint64_t Join(DWORD high, DWORD low) noexcept { return (static_cast<std::uint64_t>(high) << 32) | low; }

// The folder of the running program, with its separator.
std::wstring ProgramFolder() {
    const std::wstring path = ProgramPathWide();
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::wstring& path) noexcept {
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
    return path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
}

// The user's roaming application data folder, without a trailing separator; empty when unknown.
std::wstring RoamingAppData() {
    std::wstring folder;
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed > 1) {
        folder.resize(needed);
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", folder.data(), needed);
        folder.resize(length < needed ? length : 0);
    }
    if (!IsAbsolute(folder)) {
        // FOLDERID_RoamingAppData {3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}, through the loader of
        // later libraries: shell32 only for a user without APPDATA.
        static const GUID kRoamingAppData = {
            0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
        using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
        using TaskMemFree = void(WINAPI*)(void*);
        const auto getPath = base::SystemFunction<GetKnownFolderPath>(L"shell32.dll", "SHGetKnownFolderPath");
        const auto memFree = base::SystemFunction<TaskMemFree>(L"ole32.dll", "CoTaskMemFree");
        folder.clear();
        PWSTR found = nullptr;
        if (getPath != nullptr && getPath(kRoamingAppData, 0, nullptr, &found) == S_OK && found != nullptr)
            folder = found;
        if (found != nullptr && memFree != nullptr) memFree(found);
    }
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

std::wstring AppDataFolder() {
    const std::wstring roaming = RoamingAppData();
    return roaming.empty() ? std::wstring() : roaming + L"\\Sorvella";
}

enum class Opened { File, Missing, Failed };

// Opens the file for reading, sharing it with readers and writers; a sharing violation is tried
// again for about a second.
Opened OpenSettings(const std::wstring& path, base::UniqueKernelHandle& file, SettingsRead& read) {
    const DWORD start = GetTickCount();
    for (;;) {
        file.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return Opened::File;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Opened::Missing;
        if ((error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
            GetTickCount() - start < kHeldRetryMilliseconds) {
            Sleep(kHeldRetryPause);
            continue;
        }
        read.problem = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                           ? SettingsProblem::InUse
                           : SettingsProblem::SystemError;
        read.systemError = error;
        return Opened::Failed;
    }
}

// Reads the open file whole and judges it.
void ReadOpenedSettingsFile(HANDLE file, SettingsRead& read) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        read.problem = SettingsProblem::SystemError;
        read.systemError = GetLastError();
        return;
    }
    read.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
    read.lastWrite = Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    // Checked here, not left to the write: as root under Wine a read-only file can be written.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        read.problem = SettingsProblem::ReadOnly;
        return;
    }
    if (read.size > kSettingsFileLimit) {
        read.problem = SettingsProblem::TooLarge;
        return;
    }
    std::string bytes(static_cast<std::size_t>(read.size), '\0');
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                           got != bytes.size())) {
        const DWORD error = GetLastError();
        read.problem = error == ERROR_LOCK_VIOLATION ? SettingsProblem::InUse : SettingsProblem::SystemError;
        read.systemError = error != 0 ? error : ERROR_READ_FAULT;
        return;
    }
    read.problem = ParseSettings(bytes, read.settings, read.line);
    if (read.problem != SettingsProblem::None) read.settings.Clear();
}

SettingsProblem ProblemOf(SteamFileOutcome outcome) noexcept {
    switch (outcome) {
        case SteamFileOutcome::Held:
        case SteamFileOutcome::ChangedMeanwhile:
            return SettingsProblem::InUse;
        case SteamFileOutcome::ReadOnly:
            return SettingsProblem::ReadOnly;
        case SteamFileOutcome::SeveralLinks:
            return SettingsProblem::SeveralLinks;
        case SteamFileOutcome::Written:
        case SteamFileOutcome::Unchanged:
            return SettingsProblem::None;
        default:
            return SettingsProblem::SystemError;
    }
}

std::string SystemMessage(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) text = base::SayWideWith(base::UiText::kErrorNumber, base::DecimalWide(error));
    return base::WideToUtf8(text);
}

// The last state of the file that was told about.
struct Told {
    bool any = false;
    std::wstring path;
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    SettingsProblem problem = SettingsProblem::None;
};
Told told;

}  // namespace

void ReadSettingsFile(SettingsRead& read) {
    read = SettingsRead();
    base::UniqueKernelHandle file;
    const std::wstring folder = ProgramFolder();
    Opened opened = Opened::Missing;
    if (!folder.empty()) {
        read.pathWide = folder + kFileName;
        opened = OpenSettings(read.pathWide, file, read);
    }
    if (opened == Opened::Missing) {
        const std::wstring appData = AppDataFolder();
        read.pathWide = appData.empty() ? std::wstring() : appData + L"\\" + kFileName;
        if (!read.pathWide.empty()) opened = OpenSettings(read.pathWide, file, read);
    }
    read.exists = opened != Opened::Missing;
    if (opened == Opened::File) ReadOpenedSettingsFile(file.Get(), read);
}

std::string SettingsProblemDetail(const SettingsRead& read) {
    const std::string message =
        read.problem == SettingsProblem::SystemError ? SystemMessage(read.systemError) : std::string();
    return base::SayWith(base::UiText::kNameWithDetail, base::WideToUtf8(read.pathWide),
                         SettingsProblemText(read.problem, read.line, message));
}

bool ChangeSettingsFile(const SettingDecision& decide, SettingsRead& result) {
    ReadSettingsFile(result);
    if (result.problem != SettingsProblem::None) return false;
    if (result.pathWide.empty()) {
        result.problem = SettingsProblem::SystemError;
        result.systemError = ERROR_PATH_NOT_FOUND;
        return false;
    }
    SettingsProblem planProblem = SettingsProblem::None;
    std::size_t planLine = 0;
    const SteamFilePlan plan = SettingsChangePlan(decide, planProblem, planLine);
    if (!result.exists) {
        // Nothing to write (a note emptied that was never there): no folder, no file.
        std::vector<VdfEdit> edits;
        if (plan(std::string_view(), edits) && edits.empty()) return true;
        // The folder in %APPDATA% comes with the first change.
        const std::size_t slash = result.pathWide.find_last_of(L'\\');
        const std::wstring folder = result.pathWide.substr(0, slash);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            result.problem = SettingsProblem::SystemError;
            result.systemError = GetLastError();
            return false;
        }
    }
    unsigned long systemError = 0;
    const SteamFileOutcome outcome = PatchOwnFile(result.pathWide, plan, kBackupSuffix, systemError);
    if (outcome == SteamFileOutcome::Written || outcome == SteamFileOutcome::Unchanged) {
        ReadSettingsFile(result);
        return true;
    }
    result.settings.Clear();
    if (outcome == SteamFileOutcome::DoesNotRead && planProblem != SettingsProblem::None) {
        result.problem = planProblem;
        result.line = planLine;
    } else {
        result.problem = ProblemOf(outcome);
        result.systemError = systemError != 0                           ? systemError
                             : outcome == SteamFileOutcome::OutOfMemory ? ERROR_NOT_ENOUGH_MEMORY
                                                                        : ERROR_WRITE_FAULT;
    }
    return false;
}

bool SettingsProblemIsNew(const SettingsRead& read) {
    if (read.problem == SettingsProblem::None) return false;
    const bool same = told.any && told.path == read.pathWide && told.size == read.size &&
                      told.lastWrite == read.lastWrite && told.problem == read.problem;
    told.any = true;
    told.path = read.pathWide;
    told.size = read.size;
    told.lastWrite = read.lastWrite;
    told.problem = read.problem;
    return !same;
}

bool ReadSettingsTelling(SettingsRead& read, bool oncePerChange) {
    ReadSettingsFile(read);
    if (read.problem == SettingsProblem::None) return true;
    const bool isNew = SettingsProblemIsNew(read);
    if (isNew || !oncePerChange)
        ShowProgramMessage(base::Say(base::UiText::kSettingsUnreadTitle),
                           base::SayWith(base::UiText::kSettingsUnread, SettingsProblemDetail(read)));
    return false;
}
