// Lists the running processes as "pid<TAB>exe name" lines (Wine's tasklist lists nothing).
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>

int main() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        std::printf("%lu\t%s\n", static_cast<unsigned long>(entry.th32ProcessID), entry.szExeFile);
    CloseHandle(snapshot);
    return 0;
}
