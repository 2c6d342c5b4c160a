#include "base/ProgramEnd.h"

#include <windows.h>

namespace base {

namespace {
ReleaseFunction registeredRelease = nullptr;
}

void RegisterRelease(ReleaseFunction release) noexcept { registeredRelease = release; }

void EndProgram(unsigned exitCode) noexcept {
    // Taken out of the slot first: a release that runs out of memory comes back here and must
    // not run a second time.
    if (ReleaseFunction release = registeredRelease) {
        registeredRelease = nullptr;
        release();
    }
    ExitProcess(exitCode);
}

void ReportOutOfMemory() noexcept {
    // Wide literals: the box must read right whatever the system's code page is, and nothing
    // here may allocate.
    MessageBoxW(nullptr, L"内存不足", L"error", MB_ICONERROR);
    EndProgram(kOutOfMemoryExitCode);
}

}  // namespace base
