#include "switching/ProcessControl.h"

// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
#include <wtsapi32.h>
// clang-format on

#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/Handles.h"
#include "base/SystemLibrary.h"

namespace {
// The lookup walks the processes only: the other lists are never read and can fail on their own.
constexpr DWORD kSnapshotFlags = TH32CS_SNAPPROCESS;
// szExeFile is read up to its first zero byte and never past this many bytes.
constexpr std::size_t kExeNameLimit = 256;
// The most handles one wait takes beside the message queue.
constexpr std::size_t kWaitLimit = MAXIMUM_WAIT_OBJECTS - 1;

const wchar_t* NullIfEmpty(const std::wstring& text) noexcept {
    return text.empty() ? nullptr : text.c_str();
}

// One dispatch pass: takes and dispatches messages until the queue is empty, a WM_QUIT comes,
// or the time is up (a stream of messages never holds a wait past its limit). A WM_QUIT taken is
// posted again for the main message loop. Returns whether it met a WM_QUIT.
bool DispatchPass(DWORD start, DWORD wanted) {
    MSG message{};
    while (GetTickCount() - start < wanted && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return true;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return false;
}

// Waits until one of the handles is signalled, at most the given time, dispatching messages in
// between. Returns the index of the one signalled, or -1 when the time ran out or the wait
// failed. Once a WM_QUIT waits at the head of the queue the rest is waited without messages:
// it would wake every further wait at once.
int WaitAnyPumping(const HANDLE* handles, DWORD count, DWORD start, DWORD wanted) {
    bool quitQueued = false;
    for (;;) {
        // What is queued already would not wake the wait: dispatch it first.
        if (!quitQueued) quitQueued = DispatchPass(start, wanted);
        const DWORD elapsed = GetTickCount() - start;  // unsigned: right across the tick count's wrap
        if (elapsed >= wanted) return -1;
        const DWORD left = wanted - elapsed;
        const DWORD woken = quitQueued ? WaitForMultipleObjects(count, handles, FALSE, left)
                                       : MsgWaitForMultipleObjectsEx(count, handles, left, QS_ALLINPUT,
                                                                     MWMO_INPUTAVAILABLE);
        if (woken < WAIT_OBJECT_0 + count) return static_cast<int>(woken - WAIT_OBJECT_0);
        if (woken >= WAIT_ABANDONED_0 && woken < WAIT_ABANDONED_0 + count)
            return static_cast<int>(woken - WAIT_ABANDONED_0);
        if (woken != WAIT_OBJECT_0 + count) return -1;  // the time is up, or a failure
    }
}
}  // namespace

bool ListProcessesByName(std::string_view name, std::vector<ProcessEntry>& found) {
    found.clear();
    base::UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(kSnapshotFlags, 0));
    if (!snapshot) return false;
    // The sessions of every process, read without opening any: a process of another user or an
    // elevated one has its session too. A process missing from that list has none known.
    // wtsapi32 comes in with the first list: a start that lists no process never loads it. Not
    // loaded, the sessions are as unknown as when the list cannot be read.
    std::vector<std::pair<DWORD, DWORD>> sessions;  // process id and session, by id
    const auto enumerateProcesses =
        base::SystemFunction<decltype(&::WTSEnumerateProcessesW)>(L"wtsapi32.dll", "WTSEnumerateProcessesW");
    const auto freeMemory = base::SystemFunction<decltype(&::WTSFreeMemory)>(L"wtsapi32.dll", "WTSFreeMemory");
    WTS_PROCESS_INFOW* processes = nullptr;
    DWORD count = 0;
    if (enumerateProcesses != nullptr && freeMemory != nullptr &&
        enumerateProcesses(WTS_CURRENT_SERVER_HANDLE, 0, 1, &processes, &count)) {
        sessions.reserve(count);
        for (DWORD i = 0; i < count; ++i) sessions.emplace_back(processes[i].ProcessId, processes[i].SessionId);
        freeMemory(processes);
        std::sort(sessions.begin(), sessions.end());
    }
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        const std::string_view exeFile(entry.szExeFile, strnlen(entry.szExeFile, kExeNameLimit));
        if (!ExeNameMatches(exeFile, name)) continue;
        ProcessEntry process;
        process.id = entry.th32ProcessID;
        const auto session = std::lower_bound(sessions.begin(), sessions.end(),
                                              std::pair<DWORD, DWORD>(entry.th32ProcessID, 0));
        process.sessionKnown = session != sessions.end() && session->first == entry.th32ProcessID;
        process.session = process.sessionKnown ? session->second : 0;
        found.push_back(process);
    }
    return true;
}

std::uint32_t CurrentSessionId() noexcept {
    DWORD session = 0;
    (void)ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

bool HoldProcess(std::uint32_t id, HeldProcess& held) {
    held.id = id;
    held.canTerminate = true;
    held.handle.Reset(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
    if (!held.handle) {
        held.canTerminate = false;
        held.handle.Reset(OpenProcess(SYNCHRONIZE, FALSE, id));
    }
    return static_cast<bool>(held.handle);
}

bool HasEnded(const HeldProcess& held) noexcept {
    return held.handle && WaitForSingleObject(held.handle.Get(), 0) == WAIT_OBJECT_0;
}

void TerminateHeld(const HeldProcess& held) noexcept {
    if (held.handle && held.canTerminate) TerminateProcess(held.handle.Get(), 0);
}

void WaitForHandlesPumping(const std::vector<HANDLE>& handles, int milliseconds) {
    if (milliseconds <= 0) return;
    const DWORD start = GetTickCount();
    const auto wanted = static_cast<DWORD>(milliseconds);
    std::vector<HANDLE> left;
    for (const HANDLE handle : handles)
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) left.push_back(handle);
    // Each handle signalled leaves the list; the first kWaitLimit are waited on at a time.
    while (!left.empty()) {
        const auto count = static_cast<DWORD>(left.size() < kWaitLimit ? left.size() : kWaitLimit);
        const int ended = WaitAnyPumping(left.data(), count, start, wanted);
        if (ended < 0) return;
        left.erase(left.begin() + ended);
    }
}

bool WaitForObjectPumping(HANDLE object, int milliseconds) {
    if (object == nullptr || object == INVALID_HANDLE_VALUE) return false;
    if (milliseconds <= 0) {
        const DWORD now = WaitForSingleObject(object, 0);
        return now == WAIT_OBJECT_0 || now == WAIT_ABANDONED;
    }
    return WaitAnyPumping(&object, 1, GetTickCount(), static_cast<DWORD>(milliseconds)) == 0;
}

std::wstring ProcessImagePath(std::uint32_t processId) {
    base::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) return {};
    path.resize(size);
    return path;
}

std::uint32_t StartProcess(const std::wstring& applicationPathWide, const std::wstring& workingDirectoryWide,
                           int hidden, const std::wstring& commandLineWide, HeldProcess* held) {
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
    if (!created) return 0;
    if (held != nullptr) {
        held->id = owned.processId;
        held->canTerminate = true;
        held->handle = std::move(owned.process);
    }
    return owned.processId;
}

