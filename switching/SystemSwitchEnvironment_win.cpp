/*
 * Implements the switch procedure's environment on Windows. Most methods forward to
 * process-control and Steam-file helpers, and registry calls work under HKEY_CURRENT_USER with
 * UTF-8 names converted to UTF-16. The environment keeps state across calls. held_ collects the
 * clients added by HoldClients or StartHeldProcess; HeldRunning, WaitForHeld, AskWhileWaiting and
 * TerminateHeld then work on them until ReleaseHeld drops them. The switch lock, once taken by
 * AcquireSwitchLock, stays owned until the destructor releases it. The message box, the stopping
 * notice, the ask box and the program's end go through the function pointers given at
 * construction, and only the ask box and the end have fallbacks when their pointer is null.
 */
#include <windows.h>

#include "accounts/SteamFilePolicy.h"
#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "base/Registry.h"
#include "base/Utf8.h"
#include "switching/ProcessControl.h"
#include "switching/SignedInClient_win.h"
#include "switching/SystemSwitchEnvironment.h"

namespace {
// Opens or creates the key for writing and sets one value with the W functions. Written only
// when RegSetValueExW succeeded.
bool WriteValue(const std::string& key, const std::string& valueName, DWORD type, const void* data,
                DWORD size) {
    // The key and the value name arrive as UTF-8 and are converted, so the W registry functions
    // get UTF-16. RegCreateKeyExW opens an existing key or creates a missing one, with write
    // access only.
    const std::wstring keyWide = base::Utf8ToWide(key);
    const std::wstring valueNameWide = base::Utf8ToWide(valueName);
    base::UniqueKey opened;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyWide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, opened.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and is passed through as given, so each caller must count its own
    // terminator.
    return RegSetValueExW(opened.Get(), valueNameWide.c_str(), 0, type, static_cast<const BYTE*>(data),
                          size) == ERROR_SUCCESS;
}
}  // namespace

// A Win32 mutex can only be released by the thread that owns it, so this must run on the thread
// whose AcquireSwitchLock took the lock. A lock that was never taken is not released.
SystemSwitchEnvironment::~SystemSwitchEnvironment() {
    if (lockOwned_) ReleaseMutex(lock_.Get());
}

bool SystemSwitchEnvironment::AcquireSwitchLock(int milliseconds) {
    // Once the lock is owned, later calls succeed without waiting again. The mutex's count then
    // stays at one, so the single ReleaseMutex in the destructor frees it.
    if (lockOwned_) return true;
    // With FALSE, CreateMutexW opens the named mutex if another instance already made it, without
    // taking ownership; ownership comes only from the wait below.
    lock_.Reset(CreateMutexW(nullptr, FALSE, kSwitchLockName));
    // Without a lock object (out of resources) nothing tells two switches apart: go on alone, as
    // before there was a lock.
    if (!lock_) return true;
    // A lock its holder left without releasing (the program was ended) is handed over: taken.
    lockOwned_ = WaitForObjectPumping(lock_.Get(), milliseconds);
    // A timed-out wait leaves lockOwned_ false and returns false, so a later call tries again.
    return lockOwned_;
}

bool SystemSwitchEnvironment::ListClients(ClientProcesses& clients) {
    std::vector<ProcessEntry> found;
    // Only processes with Steam's process name are considered. A failed enumeration returns false
    // and leaves clients as it was.
    if (!ListProcessesByName(kSteamProcessName, found)) return false;
    // The processes are split by this session's id: this session's own go to clients.own, and of
    // the others only othersRunning is carried over.
    ProcessesBySession sorted = SortBySession(found, CurrentSessionId());
    clients.own = std::move(sorted.own);
    clients.othersRunning = sorted.othersRunning;
    return true;
}

void SystemSwitchEnvironment::HoldClients(const std::vector<std::uint32_t>& ids) {
    for (const std::uint32_t id : ids) {
        HeldProcess process;
        // An id that HoldProcess cannot hold is skipped without an error, so held_ can gain fewer
        // entries than ids has. Entries from earlier calls stay.
        if (HoldProcess(id, process)) held_.push_back(std::move(process));
    }
}

std::uint32_t SystemSwitchEnvironment::StartHeldProcess(const std::wstring& applicationPathWide,
                                                        const std::wstring& workingDirectoryWide, int hidden,
                                                        const std::wstring& commandLineWide) {
    HeldProcess process;
    // This overload also fills process. An id of 0 means the start failed, and then nothing is
    // held.
    const std::uint32_t id =
        ::StartProcess(applicationPathWide, workingDirectoryWide, hidden, commandLineWide, &process);
    if (id != 0) held_.push_back(std::move(process));
    return id;
}

std::vector<std::uint32_t> SystemSwitchEnvironment::HeldClients() {
    std::vector<std::uint32_t> ids;
    // Clients that have already ended are listed too; HeldRunning leaves them out.
    for (const HeldProcess& process : held_) ids.push_back(process.id);
    return ids;
}

std::vector<std::uint32_t> SystemSwitchEnvironment::HeldRunning(bool& endable) {
    // endable starts true and turns false if any still-running client cannot be terminated. With
    // none running, the list is empty and endable stays true.
    endable = true;
    std::vector<std::uint32_t> ids;
    for (const HeldProcess& process : held_) {
        if (HasEnded(process)) continue;
        ids.push_back(process.id);
        if (!process.canTerminate) endable = false;
    }
    return ids;
}

void SystemSwitchEnvironment::WaitForHeld(int milliseconds) {
    std::vector<HANDLE> handles;
    // Handles of clients that have already ended are included as well.
    for (const HeldProcess& process : held_) handles.push_back(process.handle.Get());
    WaitForHandlesPumping(handles, milliseconds);
}

void SystemSwitchEnvironment::TerminateHeld() {
    // Only clients still running are terminated. held_ is kept, so HeldRunning can report
    // afterwards what is left.
    for (const HeldProcess& process : held_)
        if (!HasEnded(process)) ::TerminateHeld(process);
}

// After this, HeldClients and HeldRunning return empty lists and AskWhileWaiting answers
// EndedMeanwhile without showing a box.
void SystemSwitchEnvironment::ReleaseHeld() { held_.clear(); }

void SystemSwitchEnvironment::ShowStopping() {
    // Optional: with no callback given, this does nothing.
    if (showStopping_ != nullptr) showStopping_();
}

bool SystemSwitchEnvironment::RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                                      const std::wstring& textWide) {
    // The data is the UTF-16 text with its terminating zero, its size in bytes.
    return WriteValue(key, valueName, REG_SZ, textWide.c_str(),
                      static_cast<DWORD>((textWide.size() + 1) * sizeof(wchar_t)));
}

bool SystemSwitchEnvironment::RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                 std::uint32_t value) {
    // Passed by address as a native DWORD, which is what REG_DWORD stores.
    const DWORD data = value;
    return WriteValue(key, valueName, REG_DWORD, &data, sizeof(data));
}

std::wstring SystemSwitchEnvironment::RegistryReadWideText(const std::string& key,
                                                           const std::string& valueName) {
    return base::ReadRegistryWideText(base::Utf8ToWide(key).c_str(), base::Utf8ToWide(valueName).c_str());
}

bool SystemSwitchEnvironment::RegistryReadDword(const std::string& key, const std::string& valueName,
                                                std::uint32_t& value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    // RRF_RT_REG_DWORD limits the read to DWORD values, so a value of another type fails as well.
    // On any failure, value is left unchanged.
    if (RegGetValueW(HKEY_CURRENT_USER, base::Utf8ToWide(key).c_str(), base::Utf8ToWide(valueName).c_str(),
                     RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return false;
    value = data;
    return true;
}

bool SystemSwitchEnvironment::FileExists(const std::wstring& pathWide) {
    const DWORD attributes = GetFileAttributesW(pathWide.c_str());
    // A directory at the path counts as no file. So does any failure to read the attributes, such
    // as a missing path or no access.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring SystemSwitchEnvironment::ProcessImagePath(std::uint32_t processId) {
    return ::ProcessImagePath(processId);
}

bool SystemSwitchEnvironment::IsClientOfThisSession(std::uint32_t processId) {
    // The opened client is used only for its truth value and is not kept.
    return static_cast<bool>(OpenClientOfThisSession(processId));
}

std::uint32_t SystemSwitchEnvironment::StartProcess(const std::wstring& applicationPathWide,
                                                    const std::wstring& workingDirectoryWide, int hidden,
                                                    const std::wstring& commandLineWide) {
    // The overload without a HeldProcess is used here, so this process is never added to held_.
    return ::StartProcess(applicationPathWide, workingDirectoryWide, hidden, commandLineWide);
}

// This method and the four after it forward to the file-layer functions of the same names; the
// environment adds no state to them.
SteamFileRead SystemSwitchEnvironment::ReadSteamFile(const std::wstring& pathWide, std::string& bytes) {
    return ::ReadSteamFile(pathWide, bytes);
}

SteamFileOutcome SystemSwitchEnvironment::PatchSteamFile(const std::wstring& pathWide,
                                                         const SteamFilePlan& plan) {
    return ::PatchSteamFile(pathWide, plan);
}

SteamFileOutcome SystemSwitchEnvironment::RestoreSteamFile(const std::wstring& pathWide,
                                                           const std::string& bytes, std::string_view replacing) {
    return ::RestoreSteamFile(pathWide, bytes, replacing);
}

std::wstring SystemSwitchEnvironment::SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes) {
    return ::SaveKeptCopy(pathWide, bytes);
}

std::wstring SystemSwitchEnvironment::SaveRemovedCopy(const std::wstring& pathWide,
                                                      const std::string& bytes) {
    return ::SaveRemovedCopy(pathWide, bytes);
}

bool SystemSwitchEnvironment::SteamFileIsReadOnly(const std::wstring& pathWide) {
    const DWORD attributes = GetFileAttributesW(pathWide.c_str());
    // A path whose attributes cannot be read counts as not read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string SystemSwitchEnvironment::MessageTextFromWide(const std::wstring& textWide) {
    return base::WideToUtf8(textWide);
}

std::uint64_t SystemSwitchEnvironment::NowUnixSeconds() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // FILETIME holds a 64-bit count of 100-ns ticks in two 32-bit halves, joined here.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100-ns units since 1601 to seconds since 1970.
    constexpr unsigned long long kTicksPerSecond = 10000000ULL;
    constexpr unsigned long long kSecondsFrom1601To1970 = 11644473600ULL;
    const unsigned long long seconds = ticks / kTicksPerSecond;
    // For example, 13,000,000,000 seconds since 1601 gives 1,355,526,400 since 1970. A clock at or
    // before 1970 gives 0 instead of wrapping the unsigned subtraction.
    return seconds > kSecondsFrom1601To1970 ? seconds - kSecondsFrom1601To1970 : 0;
}

void SystemSwitchEnvironment::ShowMessage(const std::string& title, const std::string& text) {
    // showMessage_ is called without a null check, so the constructor's first argument must not be
    // null.
    showMessage_(title, text);
}

WaitingAnswer SystemSwitchEnvironment::AskWhileWaiting(const std::vector<std::uint32_t>& ids,
                                                       const std::string& title, const std::string& text,
                                                       const std::string& acceptCaption,
                                                       const std::string& cancelCaption) {
    // Only held clients are waited on: a process is never opened again by its id.
    std::vector<HANDLE> handles;
    // Each requested id is matched against held_. An id that is not held, or whose client has
    // ended, adds no handle.
    for (const std::uint32_t id : ids)
        for (const HeldProcess& process : held_)
            if (process.id == id && !HasEnded(process)) handles.push_back(process.handle.Get());
    // With no client left running, no box is shown.
    if (handles.empty()) return WaitingAnswer::EndedMeanwhile;
    // The injected box takes the title first. The toolkit's box takes the text before the title
    // and gets no owner and a warning icon.
    const ui::BoxChoice choice =
        ask_ != nullptr ? ask_(title, text, acceptCaption, cancelCaption, handles.data(), handles.size())
                        : ui::AskMessageBoxWhileWaiting(nullptr, text, title, MB_ICONWARNING, acceptCaption,
                                                        cancelCaption, ui::BoxChoice::kCancel, handles.data(),
                                                        handles.size());
    // kClosedByItself maps to EndedMeanwhile, the same answer as when nothing was left to wait on.
    switch (choice) {
        case ui::BoxChoice::kAccept:
            return WaitingAnswer::Accepted;
        case ui::BoxChoice::kClosedByItself:
            return WaitingAnswer::EndedMeanwhile;
        case ui::BoxChoice::kCancel:
            break;
    }
    // kCancel, and any value outside the cases above, give Cancelled.
    return WaitingAnswer::Cancelled;
}

void SystemSwitchEnvironment::EndProgram(Outcome outcome) {
    // The resident goes on after a switch, whatever its outcome.
    if (endProgram_ != nullptr) {
        endProgram_(outcome);
        return;
    }
    // With no end callback, the program ends with the exit code ExitCodeOf gives for the outcome.
    base::EndProgram(ExitCodeOf(outcome));
}
