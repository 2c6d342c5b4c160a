// Process start: global state (constructed statically), its release registered with
// EndProgram, the toolkit module, StartUp, then EndProgram(0). The exit code is always 0.
#include <windows.h>

#include <new>

#include "app/Globals.h"
#include "app/StartUp.h"
#include "base/ProgramEnd.h"
#include "ui/Toolkit.h"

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
