#include "switching/ProcessControl.h"

// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <cstring>
#include <vector>

#include "base/Handles.h"

namespace {
// The lookup walks the processes only: the other lists are never read and can fail on their own.
constexpr DWORD kSnapshotFlags = TH32CS_SNAPPROCESS;
// FindProcessByName's answer when the system gives no list of processes.
constexpr long long kLookupFailed = -2;
// Full access to a process: STANDARD_RIGHTS_REQUIRED, SYNCHRONIZE and the rights 0xFFF.
constexpr DWORD kProcessAllAccess = 0x1F0FFF;
// szExeFile is read up to its first zero byte and never past this many bytes.
constexpr std::size_t kExeNameLimit = 256;

const wchar_t* NullIfEmpty(const std::wstring& text) noexcept {
    return text.empty() ? nullptr : text.c_str();
}

// One dispatch pass: takes and dispatches messages until the queue is empty or a WM_QUIT is
// at its head. The WM_QUIT is left where it is, for the main message loop. Returns whether it
// stopped at a WM_QUIT.
bool DispatchPass() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return true;
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // A WM_QUIT slipped in between the look and the take: put it back.
            PostQuitMessage(static_cast<int>(message.wParam));
            return true;
        }
        if (got == -1) return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return false;
}

std::uint32_t SystemTicks() noexcept { return GetTickCount(); }
}  // namespace

long long FindProcessByName(std::string_view name) {
    base::UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(kSnapshotFlags, 0));
    if (!snapshot) return kLookupFailed;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        const std::string_view exeFile(entry.szExeFile, strnlen(entry.szExeFile, kExeNameLimit));
        if (ExeNameMatches(exeFile, name)) return entry.th32ProcessID;
    }
    return -1;
}

base::UniqueKernelHandle KillProcessByName(std::string_view name) noexcept {
    // Nothing in the lookup throws: running out of memory ends the program.
    const long long id = FindProcessByName(name);
    if (id < 0) return {};
    // The termination is not tested: the caller waits on the process and looks for it again.
    // Full access includes SYNCHRONIZE, which that wait needs.
    base::UniqueKernelHandle process(OpenProcess(kProcessAllAccess, FALSE, static_cast<DWORD>(id)));
    if (process) TerminateProcess(process.Get(), 0);
    return process;
}

std::uint32_t StartProcess(const std::wstring& applicationPathWide, const std::wstring& workingDirectoryWide,
                           int hidden, const std::wstring& commandLineWide) {
    // Neither a program nor a command line names nothing to start (and Wine's CreateProcess
    // faults on two null pointers).
    if (applicationPathWide.empty() && commandLineWide.empty()) return 0;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (hidden == 1) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::vector<wchar_t> commandBuffer(commandLineWide.begin(), commandLineWide.end());
    commandBuffer.push_back(L'\0');
    PROCESS_INFORMATION info{};
    const BOOL created = CreateProcessW(
        NullIfEmpty(applicationPathWide), commandLineWide.empty() ? nullptr : commandBuffer.data(), nullptr,
        nullptr, FALSE, 0, nullptr, NullIfEmpty(workingDirectoryWide), &startup, &info);
    base::UniqueProcessInformation owned{base::UniqueKernelHandle(info.hProcess),
                                         base::UniqueKernelHandle(info.hThread), info.dwProcessId};
    return created ? owned.processId : 0;
}

void WaitPumping(int milliseconds) { WaitPumping(milliseconds, SystemTicks); }

void WaitPumping(int milliseconds, TickSource ticks) {
    if (milliseconds <= 0) return;
    // Measured as time elapsed since the start rather than against start + milliseconds, so the
    // wait keeps its length when the tick count wraps (every 49.7 days) during it.
    const std::uint32_t start = ticks();
    const auto wanted = static_cast<std::uint32_t>(milliseconds);
    for (;;) {
        DispatchPass();
        DispatchPass();
        if (static_cast<std::uint32_t>(ticks() - start) > wanted) return;
        DispatchPass();
        DispatchPass();
    }
}

void WaitForProcessPumping(HANDLE process, int milliseconds) {
    if (process == nullptr || process == INVALID_HANDLE_VALUE || milliseconds <= 0) return;
    const DWORD start = GetTickCount();
    const auto wanted = static_cast<DWORD>(milliseconds);
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;  // unsigned: right across the tick count's wrap
        if (elapsed >= wanted) return;
        const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, wanted - elapsed, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) return;  // the process ended, the time is up, or a failure
        if (DispatchPass()) {
            // A WM_QUIT waits at the head of the queue and would wake every further wait at once:
            // wait on the process alone for the rest of the time.
            const DWORD spent = GetTickCount() - start;
            if (spent < wanted) WaitForSingleObject(process, wanted - spent);
            return;
        }
    }
}
