#include "base/SystemLibrary.h"

#include <cwchar>

namespace base {

void LimitLibrarySearchToSystem() noexcept {
    // Looked up at run time: an import of it would keep the program from starting where it is
    // missing. kernel32 is always loaded, from the system directory.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefaultDllDirectories =
        kernel == nullptr ? nullptr
                          : reinterpret_cast<SetDefaultDllDirectoriesFunction>(
                                reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories != nullptr) (void)setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const wchar_t* name) noexcept {
    // Windows 7 without its loader update does not know the flag and refuses it as an invalid
    // parameter: then the full path in the system directory does the same.
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t nameLength = std::wcslen(name);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, name, nameLength + 1);
    return LoadLibraryW(path);
}

FARPROC SystemProcedure(const wchar_t* library, const char* function) noexcept {
    HMODULE module = LoadSystemLibrary(library);
    return module != nullptr ? GetProcAddress(module, function) : nullptr;
}

DWORD WindowsBuild() noexcept {
    using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    static const auto getVersion = SystemFunction<GetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (getVersion == nullptr || getVersion(&version) != 0) return 0;
    return version.dwMajorVersion >= 10 ? version.dwBuildNumber : 0;
}

}  // namespace base
