// Process start: global state (constructed statically), its release registered with
// EndProgram, the toolkit module, StartUp, then EndProgram(0). The exit code is always 0.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "app/Globals.h"
#include "app/StartUp.h"
#include "base/ProgramEnd.h"
#include "ui/Toolkit.h"

// libstdc++'s verbose terminate handler prints the demangled type of an uncaught exception to a
// console this GUI program does not have, and drags the whole demangler (about 45 KB) into the
// executable. Defined here, in the program's own object, it replaces the library's.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::set_new_handler(base::ReportOutOfMemory);
    base::RegisterRelease(ReleaseGlobalState);
    (void)ui::StartModule();
    try {
        StartUp();
    } catch (const std::bad_alloc&) {
        base::ReportOutOfMemory();
    }
    base::EndProgram(0);
}
