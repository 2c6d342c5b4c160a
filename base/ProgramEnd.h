#pragma once
// The one way the process ends: the registered release of the program-wide state, then
// ExitProcess. Lives here so that every folder can end the program without knowing the
// state it releases.

namespace base {

using ReleaseFunction = void (*)() noexcept;

// Registered once at process start; EndProgram runs it before the process ends.
void RegisterRelease(ReleaseFunction release) noexcept;

// A release of something that lives for a part of the run only (the resident's icon): EndProgram
// runs it before the program-wide one, as long as it is registered. One at a time; null takes it
// back.
void RegisterPartRelease(ReleaseFunction release) noexcept;

// Runs the registered release (once), then ends the process with the exit code.
[[noreturn]] void EndProgram(unsigned exitCode) noexcept;

// The exit code of a run that ran out of memory (the rest are switching/Outcome.h's).
inline constexpr unsigned kOutOfMemoryExitCode = 3;

// Out of memory anywhere: the system box "内存不足" (title "error", error icon), then
// EndProgram(kOutOfMemoryExitCode). Installed as the new-handler at process start.
[[noreturn]] void ReportOutOfMemory() noexcept;

}  // namespace base
