#pragma once
// Finding, stopping and starting processes by executable name, and a wait that keeps the
// window alive. Nothing here knows about Steam: callers pass the names and paths. Texts are
// code-page-936 bytes handed to the system's ANSI functions unchanged; an empty text goes to
// the system as a null pointer.
#include <cstdint>
#include <string>
#include <string_view>

// Whether a process entry's executable name is the name looked for: the whole names equal
// once A to Z are folded to a to z (two-byte characters compared unchanged).
[[nodiscard]] bool ExeNameMatches(std::string_view exeFile, std::string_view name);

// Id of the first process (in snapshot order) whose executable is named name, or -1.
[[nodiscard]] long long FindProcessByName(std::string_view name);

// Terminates the first process named name with exit code 0. Reports nothing: the caller looks
// again with FindProcessByName to learn whether it worked.
void KillProcessByName(std::string_view name) noexcept;

// Starts a process; hidden == 1 starts it with SW_HIDE. Returns its id, or 0 when no process
// was created. The new process is not waited for and its handles are not kept.
[[nodiscard]] std::uint32_t StartProcess(const std::string& applicationPath,
                                         const std::string& workingDirectory, int hidden,
                                         const std::string& commandLine);

// Waits at least the given time on the tick-count clock while dispatching the thread's
// messages, so the window keeps painting and answering. A WM_QUIT stays in the queue for the
// main message loop. 0 or less returns at once.
void WaitPumping(int milliseconds);

// The same wait on a given clock (for tests of the arithmetic around the tick count's wrap).
using TickSource = std::uint32_t (*)() noexcept;
void WaitPumping(int milliseconds, TickSource ticks);
