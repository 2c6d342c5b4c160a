#include "settings/SettingsFileIo.h"

#include <windows.h>

#include "base/Decimal.h"
#include "base/Handles.h"
#include "base/ProgramMessage.h"
#include "base/ProgramPath.h"
#include "base/SafeFileIo.h"
#include "base/SystemLibrary.h"
#include "base/UiText.h"
#include "base/Utf8.h"

SettingsRead ProgramSettings;

namespace {

constexpr const wchar_t* kFileName = L"Sorvella.ini";
constexpr const wchar_t* kBackupSuffix = L".bak";
// How long a change waits for another Sorvella writing the file.
constexpr DWORD kWriterWaitMilliseconds = 2000;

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

// The user's VirtualStore copy of path ("C:\dir\Sorvella.ini" ->
// "%LOCALAPPDATA%\VirtualStore\dir\Sorvella.ini") when one exists; empty otherwise.
std::wstring VirtualStoreCopyOf(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || (path[2] != L'\\' && path[2] != L'/')) return {};
    std::wstring local;
    const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (needed <= 1) return {};
    local.resize(needed);
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), needed);
    local.resize(length < needed ? length : 0);
    if (!IsAbsolute(local)) return {};
    while (!local.empty() && (local.back() == L'\\' || local.back() == L'/')) local.pop_back();
    const std::wstring copy = local + L"\\VirtualStore" + path.substr(2);
    const DWORD attributes = GetFileAttributesW(copy.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    return copy;
}

// Reads the file at read.pathWide whole through the program's file layer and judges it; false
// when there is no such file.
bool ReadAt(SettingsRead& read) {
    std::string bytes;
    base::FileSeen seen;
    unsigned long systemError = 0;
    const base::FileRead result =
        base::ReadWholeFile(read.pathWide, kSettingsFileLimit, bytes, &seen, &systemError);
    read.size = seen.stamp.size;
    read.lastWrite = seen.stamp.lastWrite;
    switch (result) {
        case base::FileRead::Missing:
            return false;
        case base::FileRead::Held:
            read.problem = SettingsProblem::InUse;
            return true;
        case base::FileRead::OutOfMemory:
            read.problem = SettingsProblem::SystemError;
            read.systemError = ERROR_NOT_ENOUGH_MEMORY;
            return true;
        case base::FileRead::DoesNotRead:
            if (seen.stamp.size > kSettingsFileLimit) {
                read.problem = SettingsProblem::TooLarge;
            } else {
                read.problem = systemError == ERROR_LOCK_VIOLATION ? SettingsProblem::InUse
                                                                   : SettingsProblem::SystemError;
                read.systemError = systemError != 0 ? systemError : ERROR_READ_FAULT;
            }
            return true;
        case base::FileRead::Read:
            break;
    }
    // Read-only means "use, don't save", as Windows' own INI functions take it.
    read.readOnly = (seen.stamp.attributes & base::kFileReadOnly) != 0;
    read.problem = ParseSettings(bytes, read.settings, read.line);
    if (read.problem != SettingsProblem::None) read.settings.Clear();
    return true;
}

SettingsProblem ProblemOf(base::FileOutcome outcome) noexcept {
    switch (outcome) {
        case base::FileOutcome::Held:
        case base::FileOutcome::ChangedMeanwhile:
            return SettingsProblem::InUse;
        case base::FileOutcome::ReadOnly:
            return SettingsProblem::ReadOnly;
        case base::FileOutcome::SeveralLinks:
            return SettingsProblem::SeveralLinks;
        case base::FileOutcome::Written:
        case base::FileOutcome::Unchanged:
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

// The mutex of the file at path, held from the read to the move of one change: two writers
// (the resident and a window, two windows) would otherwise each read the file, and the second
// move would drop the first's change.
class WriterLock {
public:
    WriterLock() = default;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock() {
        if (owned_) ReleaseMutex(mutex_.Get());
    }

    // Takes the mutex, waiting up to 2 s while the window keeps painting; false when another
    // writer held it all that time, or it could not be made (systemError says why).
    bool Take(const std::wstring& path, unsigned long& systemError) {
        mutex_.Reset(CreateMutexW(nullptr, FALSE, SettingsMutexNameOf(path).c_str()));
        if (!mutex_) {
            systemError = GetLastError();
            return false;
        }
        const DWORD start = GetTickCount();
        for (;;) {
            const DWORD waited = GetTickCount() - start;
            const DWORD left = waited < kWriterWaitMilliseconds ? kWriterWaitMilliseconds - waited : 0;
            const HANDLE handles[] = {mutex_.Get()};
            const DWORD result = MsgWaitForMultipleObjects(1, handles, FALSE, left, QS_PAINT);
            // An abandoned mutex (a writer that ended in the middle) is taken all the same: the
            // replacement leaves the file whole either way.
            if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) {
                owned_ = true;
                return true;
            }
            if (result != WAIT_OBJECT_0 + 1) return false;
            // Only painting: any other message waits for the change to end.
            MSG message{};
            while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
        }
    }

private:
    base::UniqueKernelHandle mutex_;
    bool owned_ = false;
};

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
    const std::wstring folder = ProgramFolder();
    if (!folder.empty()) {
        read.pathWide = folder + kFileName;
        read.exists = ReadAt(read);
        // A copy in the VirtualStore is what an earlier version's writes left there when Windows
        // redirected them: told, never read.
        if (read.exists) read.virtualStoreCopyWide = VirtualStoreCopyOf(read.pathWide);
    }
    if (!read.exists) {
        read = SettingsRead();
        const std::wstring appData = AppDataFolder();
        read.pathWide = appData.empty() ? std::wstring() : appData + L"\\" + kFileName;
        if (!read.pathWide.empty()) read.exists = ReadAt(read);
    }
}

std::string SettingsProblemDetail(const SettingsRead& read) {
    const std::string message =
        read.problem == SettingsProblem::SystemError ? SystemMessage(read.systemError) : std::string();
    return base::SayWith(base::UiText::kNameWithDetail, base::WideToUtf8(read.pathWide),
                         SettingsProblemText(read.problem, read.line, message));
}

std::string SettingsNoticeDetail(const SettingsRead& read, const std::string* section) {
    if (read.problem != SettingsProblem::None) return {};
    const std::string pathUtf8 = base::WideToUtf8(read.pathWide);
    std::string detail;
    const auto add = [&](const std::string& reason) {
        if (!detail.empty()) detail += "\n";
        detail += base::SayWith(base::UiText::kNameWithDetail, pathUtf8, reason);
    };
    if (section == nullptr && !read.virtualStoreCopyWide.empty())
        add(SettingsProblemText(SettingsProblem::VirtualStoreCopy, 0,
                                base::WideToUtf8(read.virtualStoreCopyWide)));
    for (const UnusableValue& unusable : read.settings.Unusable()) {
        if (section != nullptr && unusable.section != *section) continue;
        add(SettingsProblemText(SettingsProblem::UnusableValue, unusable.line, SettingKeyName(unusable.key)));
    }
    return detail;
}

std::string SettingsProblemReport(const SettingsRead& read) {
    const std::string message =
        read.problem == SettingsProblem::SystemError ? SystemMessage(read.systemError) : std::string();
    return base::WideToUtf8(read.pathWide) + ": " + SettingsProblemText(read.problem, read.line, message);
}

bool ChangeSettingsFile(const SettingDecision& decide, SettingsRead& result) {
    ReadSettingsFile(result);
    if (result.problem != SettingsProblem::None) return false;
    if (result.readOnly) {
        result.problem = SettingsProblem::ReadOnly;
        return false;
    }
    if (result.pathWide.empty()) {
        result.problem = SettingsProblem::SystemError;
        result.systemError = ERROR_PATH_NOT_FOUND;
        return false;
    }
    SettingsProblem planProblem = SettingsProblem::None;
    std::size_t planLine = 0;
    const base::FilePlan plan = SettingsChangePlan(decide, planProblem, planLine);
    if (!result.exists) {
        // Nothing to write (a note emptied that was never there): no folder, no file.
        std::vector<base::TextEdit> edits;
        if (!plan(std::string_view(), edits)) {
            result.problem = planProblem;
            result.line = planLine;
            return false;
        }
        if (edits.empty()) return true;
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
    base::PatchRules rules;
    rules.limit = kSettingsFileLimit;
    rules.backupSuffix = kBackupSuffix;
    rules.createMissing = true;
    base::FileOutcome outcome = base::FileOutcome::Unchanged;
    {
        WriterLock lock;
        if (!lock.Take(result.pathWide, systemError)) {
            result.settings.Clear();
            result.problem = systemError != 0 ? SettingsProblem::SystemError : SettingsProblem::AnotherWriter;
            result.systemError = systemError;
            return false;
        }
        outcome = base::PatchFile(result.pathWide, plan, rules, &systemError);
    }
    if (outcome == base::FileOutcome::Written || outcome == base::FileOutcome::Unchanged) {
        ReadSettingsFile(result);
        return true;
    }
    result.settings.Clear();
    if (outcome == base::FileOutcome::DoesNotRead && planProblem != SettingsProblem::None) {
        result.problem = planProblem;
        result.line = planLine;
    } else {
        result.problem = ProblemOf(outcome);
        result.systemError = systemError != 0                            ? systemError
                             : outcome == base::FileOutcome::OutOfMemory ? ERROR_NOT_ENOUGH_MEMORY
                                                                         : ERROR_WRITE_FAULT;
    }
    return false;
}

std::wstring SettingsMutexNameOf(const std::wstring& pathWide) {
    // The file's final path (its folder's when it is not there yet), upper-cased, so that every
    // name of one file gives one mutex.
    std::wstring final;
    if (!base::FinalPathOf(pathWide, final)) {
        const std::size_t slash = pathWide.find_last_of(L"\\/");
        std::wstring folder;
        if (slash != std::wstring::npos && base::FinalPathOf(pathWide.substr(0, slash), folder))
            final = folder + pathWide.substr(slash);
        else
            final = pathWide;
    }
    if (!final.empty()) CharUpperBuffW(final.data(), static_cast<DWORD>(final.size()));
    return SettingsMutexName(final);
}

bool SettingsProblemIsNew(const SettingsRead& read) {
    // A file that reads but has something to tell counts as a state of its own.
    const SettingsProblem problem = read.problem != SettingsProblem::None ? read.problem
                                    : SettingsNoticeDetail(read).empty()  ? SettingsProblem::None
                                                                          : SettingsProblem::UnusableValue;
    if (problem == SettingsProblem::None) return false;
    const bool same = told.any && told.path == read.pathWide && told.size == read.size &&
                      told.lastWrite == read.lastWrite && told.problem == problem;
    told.any = true;
    told.path = read.pathWide;
    told.size = read.size;
    told.lastWrite = read.lastWrite;
    told.problem = problem;
    return !same;
}

namespace {

void TellUnread(const std::string& detail) {
    ShowProgramMessage(base::Say(base::UiText::kSettingsUnreadTitle),
                       base::SayWith(base::UiText::kSettingsUnread, detail));
}

}  // namespace

bool ReadSettingsTelling(SettingsRead& read, bool oncePerChange) {
    ReadSettingsFile(read);
    const bool isNew = SettingsProblemIsNew(read);
    if (read.problem == SettingsProblem::None) {
        const std::string notices = SettingsNoticeDetail(read);
        if (!notices.empty() && (isNew || !oncePerChange)) TellUnread(notices);
        return true;
    }
    if (isNew || !oncePerChange) TellUnread(SettingsProblemDetail(read));
    return false;
}

bool ReadSettingsTellingFor(SettingsRead& read, const std::string* section) {
    ReadSettingsFile(read);
    if (read.problem != SettingsProblem::None) {
        TellUnread(SettingsProblemDetail(read));
        return false;
    }
    if (section == nullptr) return true;
    const std::string notices = SettingsNoticeDetail(read, section);
    if (notices.empty()) return true;
    TellUnread(notices);
    return false;
}
