// Process start: global state (constructed statically), its release registered with
// EndProgram, the program's message box, the toolkit module, StartUp, then EndProgram with the
// exit code StartUp returns. The program's entry sits above every folder: it hands start-up the
// resident (tray/), which itself opens the window of app/.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "app/Globals.h"
#include "app/StartUp.h"
#include "base/ProgramEnd.h"
#include "base/SystemLibrary.h"
#include "tray/Resident.h"
#include "ui/Toolkit.h"

// libstdc++'s verbose terminate handler prints the demangled type of an uncaught exception to a
// console this GUI program does not have, and drags the whole demangler (about 45 KB) into the
// executable. Defined here, in the program's own object, it replaces the library's.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// A pure virtual function called during construction or destruction is a fault in the program.
// The library's handler calls std::terminate, whose catch of the handler's exception brings the
// exception runtime and the unwinder (about 35 KB) into the clang build, whose vtables of abstract
// classes name this function: std::abort, as the library's terminate handler above.
extern "C" void __cxa_pure_virtual() { std::abort(); }

// The program is built without exceptions, so nothing in it is thrown and nothing is caught.
// Running out of memory is reported and ends the program, wherever it happens:
// - operator new calls the new-handler, base::ReportOutOfMemory (set first thing in WinMain),
//   which shows the box and ends the program; before WinMain, with no handler yet, it aborts
//   as the unhandled std::bad_alloc it stands for would;
// - an allocator asked for more than it can ever hand out (libstdc++'s __throw_bad_alloc and
//   __throw_bad_array_new_length) is out of memory too: the same box and end;
// - the library's other throw helpers (an index out of range, an empty std::function called and
//   the like) mean a fault in the program: std::abort, as std::terminate did before.
// These replace the library's own definitions, which would bring the exception runtime, the
// unwinder and the exception classes with their type descriptions.
void* operator new(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        if (void* block = std::malloc(size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) std::abort();
        handler();
    }
}

void* operator new[](std::size_t size) { return ::operator new(size); }

// Returns null only where no new-handler is set; the program's handler never comes back.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size == 0) size = 1;
    for (;;) {
        if (void* block = std::malloc(size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) return nullptr;
        handler();
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#ifdef __GLIBCXX__
namespace std {
void __throw_bad_alloc() { base::ReportOutOfMemory(); }
void __throw_bad_array_new_length() { base::ReportOutOfMemory(); }
void __throw_bad_exception() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
}  // namespace std
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before any library is loaded: only from the system directory from here on.
    base::LimitLibrarySearchToSystem();
    std::set_new_handler(base::ReportOutOfMemory);
    base::RegisterRelease(ReleaseGlobalState);
    SetProgramMessage(ShowMainWindowMessage);
    (void)ui::StartModule();
    base::EndProgram(static_cast<unsigned>(StartUp(RunResident)));
}
