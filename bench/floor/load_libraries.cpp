// Loads the system libraries named on its command line, one after the other, and prints for each
// the time its load took and the modules it brought into the process (its own dependencies
// included). A fresh process each time, started by bench/startup_stages: the first load pays for
// everything a library needs that is not loaded yet, as a program's start does. Built like the
// product by tools/bench.sh; it imports nothing but what every program built so imports.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

static std::vector<std::wstring> Modules() {
    std::vector<std::wstring> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        names.emplace_back(entry.szModule);
    CloseHandle(snapshot);
    return names;
}

static bool Contains(const std::vector<std::wstring>& list, const std::wstring& name) {
    for (const std::wstring& item : list)
        if (lstrcmpiW(item.c_str(), name.c_str()) == 0) return true;
    return false;
}

int wmain(int argc, wchar_t** argv) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<std::wstring> before = Modules();
    std::printf("present");
    for (const std::wstring& name : before) std::printf(" %ls", name.c_str());
    std::printf("\n");
    for (int i = 1; i < argc; ++i) {
        QueryPerformanceCounter(&start);
        HMODULE module = LoadLibraryExW(argv[i], nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        QueryPerformanceCounter(&end);
        const std::vector<std::wstring> after = Modules();
        std::printf("library %ls %.3f %s", argv[i],
                    1e3 * static_cast<double>(end.QuadPart - start.QuadPart) /
                        static_cast<double>(frequency.QuadPart),
                    module != nullptr ? "loaded" : "failed");
        for (const std::wstring& name : after)
            if (!Contains(before, name)) std::printf(" %ls", name.c_str());
        std::printf("\n");
        before = after;
    }
    return 0;
}
