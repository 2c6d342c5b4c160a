// Holds something for the end-to-end tests until it is killed:
//   hold file PATH    the file open for reading, shared for reading and writing but not for
//                     deleting, so a move over it fails (as while a scanner holds it);
//   hold mutex NAME   the named mutex, owned (as a switch under way holds its lock).
// Prints "holding" once it does, or exits with 1.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3) return 2;
    HANDLE held = nullptr;
    if (lstrcmpW(argv[1], L"file") == 0) {
        held = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) held = nullptr;
    } else if (lstrcmpW(argv[1], L"mutex") == 0) {
        held = CreateMutexW(nullptr, TRUE, argv[2]);
        if (held != nullptr && GetLastError() == ERROR_ALREADY_EXISTS &&
            WaitForSingleObject(held, 0) != WAIT_OBJECT_0)
            held = nullptr;
    }
    if (held == nullptr) return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
