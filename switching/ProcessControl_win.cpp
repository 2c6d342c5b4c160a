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
// The snapshot the lookup walks: heaps, modules, processes and threads (TH32CS_SNAPALL).
constexpr DWORD kSnapshotFlags = 0xF;
// Full access to a process: STANDARD_RIGHTS_REQUIRED, SYNCHRONIZE and the rights 0xFFF.
constexpr DWORD kProcessAllAccess = 0x1F0FFF;
// szExeFile is read up to its first zero byte and never past this many bytes.
constexpr std::size_t kExeNameLimit = 256;

const char* NullIfEmpty(const std::string& text) noexcept { return text.empty() ? nullptr : text.c_str(); }

// One dispatch pass: takes and dispatches messages until the queue is empty or a WM_QUIT is
// at its head. The WM_QUIT is left where it is, for the main message loop.
void DispatchPass() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // A WM_QUIT slipped in between the look and the take: put it back.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (got == -1) return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::uint32_t SystemTicks() noexcept { return GetTickCount(); }
}  // namespace

long long FindProcessByName(std::string_view name) {
    base::UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(kSnapshotFlags, 0));
    if (!snapshot) return -1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        const std::string_view exeFile(entry.szExeFile, strnlen(entry.szExeFile, kExeNameLimit));
        if (ExeNameMatches(exeFile, name)) return entry.th32ProcessID;
    }
    return -1;
}

void KillProcessByName(std::string_view name) noexcept {
    long long id = -1;
    try {
        id = FindProcessByName(name);
    } catch (...) {
        return;
    }
    // Nothing here is tested: the caller looks for the process again after its wait. OpenProcess
    // with id -1 (nothing matched) simply fails.
    base::UniqueKernelHandle process(OpenProcess(kProcessAllAccess, FALSE, static_cast<DWORD>(id)));
    if (process) TerminateProcess(process.Get(), 0);
}

std::uint32_t StartProcess(const std::string& applicationPath, const std::string& workingDirectory,
                           int hidden, const std::string& commandLine) {
    // Neither a program nor a command line names nothing to start (and Wine's CreateProcessA
    // faults on two null pointers).
    if (applicationPath.empty() && commandLine.empty()) return 0;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    if (hidden == 1) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    // CreateProcessA may write into its command line, so it gets a copy of its own.
    std::vector<char> commandBuffer(commandLine.begin(), commandLine.end());
    commandBuffer.push_back('\0');
    PROCESS_INFORMATION info{};
    const BOOL created =
        CreateProcessA(NullIfEmpty(applicationPath), commandLine.empty() ? nullptr : commandBuffer.data(),
                       nullptr, nullptr, FALSE, 0, nullptr, NullIfEmpty(workingDirectory), &startup, &info);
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
