// Waits for the process with the given id to end and prints the time it ended, as the system
// recorded it (100-ns units since 1601, comparable with the stand-in client's "created=").
// Prints nothing and returns 1 when the process cannot be opened or does not end in 60 s.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const DWORD id = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) return 1;
    // Ready: the caller may now stop the process.
    std::printf("watching %lu\n", static_cast<unsigned long>(id));
    std::fflush(stdout);
    if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) return 1;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 1;
    std::printf("exited=%llu\n",
                (static_cast<unsigned long long>(exited.dwHighDateTime) << 32) | exited.dwLowDateTime);
    CloseHandle(process);
    return 0;
}
