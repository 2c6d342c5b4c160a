#pragma once
// System libraries that only a later action needs, loaded when that action first runs instead of
// at start-up: a run that never uses the action never pays for the library. Each is looked for in
// the system directory only (never beside the program or in the current directory). A library
// that cannot be loaded or lacks the function gives null; the caller reports that as the
// action's failure. Loaded libraries stay for the rest of the process.
#include <windows.h>

namespace base {

// Limits the search of every library loaded from now on, by name or as a dependency, to the system
// directory: never the program's folder (Downloads, where a planted DLL may wait) or the current
// one. Called first thing in the program. Where Windows lacks SetDefaultDllDirectories (Windows 7
// without its loader update) it does nothing, and LoadSystemLibrary's full paths keep the rule.
void LimitLibrarySearchToSystem() noexcept;

// The system library NAME ("shell32.dll"), loaded from the system directory; null on failure
// (GetLastError says why).
[[nodiscard]] HMODULE LoadSystemLibrary(const wchar_t* name) noexcept;

// The address of FUNCTION in the system library NAME, typed as Function; null when either is
// missing.
[[nodiscard]] FARPROC SystemProcedure(const wchar_t* library, const char* function) noexcept;

template <typename Function>
[[nodiscard]] Function SystemFunction(const wchar_t* library, const char* function) noexcept {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemProcedure(library, function)));
}

// Windows' build number as the system itself tells it (RtlGetVersion: GetVersionEx answers what
// the program's manifest lets it know); 0 when it cannot be read.
[[nodiscard]] DWORD WindowsBuild() noexcept;

}  // namespace base
