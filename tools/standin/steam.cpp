// Stand-in Steam client for the end-to-end tests. Appends its raw command line and working
// directory to steam-launch.log beside itself, then waits until it is terminated.
#include <windows.h>

#include <string>

int main() {
    char exePath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    std::string log(exePath);
    log.resize(log.find_last_of('\\') + 1);
    log += "steam-launch.log";

    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    std::string record = std::string("cmdline=") + GetCommandLineA() + "\ncwd=" + cwd + "\npid=" +
                         std::to_string(GetCurrentProcessId()) + "\n";
    HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        CloseHandle(file);
    }
    Sleep(INFINITE);
    return 0;
}
