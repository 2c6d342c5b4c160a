#include "base/ProgramEnd.h"
#include "base/UiText.h"

#include <windows.h>

namespace base {

namespace {
ReleaseFunction registeredRelease = nullptr;
ReleaseFunction registeredPartRelease = nullptr;
}  // namespace

void RegisterRelease(ReleaseFunction release) noexcept { registeredRelease = release; }

void RegisterPartRelease(ReleaseFunction release) noexcept { registeredPartRelease = release; }

void EndProgram(unsigned exitCode) noexcept {
    // ExitProcess runs no destructors: what a part of the program holds outside the process (an
    // icon in the notification area) goes first, then the program-wide state.
    if (ReleaseFunction release = registeredPartRelease) {
        registeredPartRelease = nullptr;
        release();
    }
    // Taken out of the slot first: a release that runs out of memory comes back here and must
    // not run a second time.
    if (ReleaseFunction release = registeredRelease) {
        registeredRelease = nullptr;
        release();
    }
    ExitProcess(exitCode);
}

void ReportOutOfMemory() noexcept {
    // UTF-16 in buffers of its own: the box must read right whatever the system's code page is,
    // and nothing here may allocate.
    wchar_t text[64];
    wchar_t title[32];
    SayWideInto(UiText::kOutOfMemory, text, 64);
    SayWideInto(UiText::kOutOfMemoryTitle, title, 32);
    MessageBoxW(nullptr, text, title, MB_ICONERROR);
    EndProgram(kOutOfMemoryExitCode);
}

}  // namespace base
