// Process start: global state (constructed statically), its release registered with
// EndProgram, the toolkit module, StartUp, then EndProgram(0). The exit code is always 0.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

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

// The library's throw helpers (for a string or vector grown past its limit, an index out of
// range and the like) build std::logic_error and std::runtime_error objects, which bring the
// library's old reference-counted string with them: about 50 KB. The program catches none of
// those types: only std::bad_alloc (in WinMain) and everything (catch (...)). So the allocation
// failures throw what they always threw, and every other helper throws a plain std::exception,
// which each of those catch clauses treats exactly as before; uncaught, it ends the program
// through std::terminate as before. These helpers are libstdc++'s own; other libraries have none.
#ifdef __GLIBCXX__
namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_exception() { throw exception(); }
void __throw_bad_cast() { throw exception(); }
void __throw_bad_typeid() { throw exception(); }
void __throw_logic_error(const char*) { throw exception(); }
void __throw_domain_error(const char*) { throw exception(); }
void __throw_invalid_argument(const char*) { throw exception(); }
void __throw_length_error(const char*) { throw exception(); }
void __throw_out_of_range(const char*) { throw exception(); }
void __throw_out_of_range_fmt(const char*, ...) { throw exception(); }
void __throw_runtime_error(const char*) { throw exception(); }
void __throw_range_error(const char*) { throw exception(); }
void __throw_overflow_error(const char*) { throw exception(); }
void __throw_underflow_error(const char*) { throw exception(); }
}  // namespace std
#endif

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
