#pragma once
// Finding, stopping and starting processes by executable name, and a wait that keeps the
// window alive. Nothing here knows about Steam: callers pass the names and paths. Names looked
// for are ASCII; paths and command lines are UTF-16 for the system's W functions. An empty text
// goes to the system as a null pointer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Handles.h"

// Whether a process entry's executable name is the name looked for: the whole names equal
// once A to Z are folded to a to z (two-byte characters compared unchanged).
[[nodiscard]] bool ExeNameMatches(std::string_view exeFile, std::string_view name);

// A running process and the Windows session it belongs to, where that could be read.
struct ProcessEntry {
    std::uint32_t id = 0;
    bool sessionKnown = false;
    std::uint32_t session = 0;
};

// The processes of a name sorted by session: those of ownSession, and whether any other runs.
// A process whose session could not be read counts as another session's: it is never stopped.
struct ProcessesBySession {
    std::vector<std::uint32_t> own;
    bool othersRunning = false;
};
[[nodiscard]] ProcessesBySession SortBySession(const std::vector<ProcessEntry>& processes,
                                               std::uint32_t ownSession);

// Every process whose executable is named name, in snapshot order, with its session as
// WTSEnumerateProcessesW gives it (which needs no access to the process). False when the system
// gives no list of processes (then nobody knows what runs).
[[nodiscard]] bool ListProcessesByName(std::string_view name, std::vector<ProcessEntry>& found);

// The Windows session this process runs in.
[[nodiscard]] std::uint32_t CurrentSessionId() noexcept;

// A process held by its handle: waited for until the handle is signalled and, where it was
// opened with PROCESS_TERMINATE, ended through that same handle. It is never opened again by its
// id: while the handle is open the system gives that id to no other process.
struct HeldProcess {
    std::uint32_t id = 0;
    base::UniqueKernelHandle handle;
    bool canTerminate = false;
};

// Opens the process with SYNCHRONIZE | PROCESS_TERMINATE, or with SYNCHRONIZE alone where that is
// refused (a process running elevated); false when it cannot be opened at all.
[[nodiscard]] bool HoldProcess(std::uint32_t id, HeldProcess& held);

// Whether the held process has ended: its handle is signalled.
[[nodiscard]] bool HasEnded(const HeldProcess& held) noexcept;

// Ends the held process (exit code 0) through its handle, when it was opened to be ended. The
// caller looks at the handle again to learn whether it worked.
void TerminateHeld(const HeldProcess& held) noexcept;

// Waits until every one of the handles is signalled, at most the given time, while dispatching
// the thread's messages, so the window keeps painting and answering. Messages already queued
// are taken and dispatched before each wait, never past the time. A WM_QUIT is kept for the main
// message loop (posted again once taken).
// Returns at once when there is nothing to wait for or no time.
void WaitForHandlesPumping(const std::vector<HANDLE>& handles, int milliseconds);

// The same for one kernel object (a process, a mutex: a mutex is then owned); true when it was
// signalled (or abandoned) within the time.
[[nodiscard]] bool WaitForObjectPumping(HANDLE object, int milliseconds);

// The full path of a running process's program (QueryFullProcessImageNameW on a handle opened
// with PROCESS_QUERY_LIMITED_INFORMATION); empty when it cannot be learnt.
[[nodiscard]] std::wstring ProcessImagePath(std::uint32_t processId);

// Starts a process; hidden == 1 starts it with SW_HIDE. Returns its id, or 0 when no process
// was created. The new process is not waited for and its handles are not kept, unless held is
// given: it then receives the process's own handle (every right).
[[nodiscard]] std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                         const std::wstring& workingDirectoryWide, int hidden,
                                         const std::wstring& commandLineWide, HeldProcess* held = nullptr);
