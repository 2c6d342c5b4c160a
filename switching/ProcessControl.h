#pragma once
// Finding, stopping and starting processes by executable name, and waits that keep the
// window alive. Nothing here knows about Steam: callers pass the names and paths. Names looked
// for are ASCII; paths and command lines are UTF-16 for the system's W functions. An empty text
// goes to the system as a null pointer.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Handles.h"

// Whether a process entry's executable name is the name looked for: the whole names equal
// once A to Z are folded to a to z (two-byte characters compared unchanged).
[[nodiscard]] bool ExeNameMatches(std::string_view exeFile, std::string_view name);

// Id of the first process (in snapshot order) whose executable is named name; -1 when none is,
// -2 when the system gives no list of processes (then nobody knows).
[[nodiscard]] long long FindProcessByName(std::string_view name);

// Terminates the first process named name with exit code 0 and hands back the process opened
// for it (empty when none matched or it could not be opened), so the caller can wait for it to
// end. Reports nothing: the caller looks again with FindProcessByName to learn whether it worked.
[[nodiscard]] base::UniqueKernelHandle KillProcessByName(std::string_view name) noexcept;

// Starts a process; hidden == 1 starts it with SW_HIDE. Returns its id, or 0 when no process
// was created. The new process is not waited for and its handles are not kept.
[[nodiscard]] std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                         const std::wstring& workingDirectoryWide, int hidden,
                                         const std::wstring& commandLineWide);

// Waits until process has ended, at most the given time, while dispatching the thread's
// messages as WaitPumping does; sleeps in between (MsgWaitForMultipleObjects). An empty handle
// or 0 or less returns at once. A WM_QUIT stays in the queue for the main message loop.
void WaitForProcessPumping(HANDLE process, int milliseconds);

// Waits at least the given time on the tick-count clock while dispatching the thread's
// messages, so the window keeps painting and answering. A WM_QUIT stays in the queue for the
// main message loop. 0 or less returns at once.
void WaitPumping(int milliseconds);

// The same wait on a given clock (for tests of the arithmetic around the tick count's wrap).
using TickSource = std::uint32_t (*)() noexcept;
void WaitPumping(int milliseconds, TickSource ticks);
