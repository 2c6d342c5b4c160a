// Stand-in Steam client for the end-to-end tests. Appends its raw command line, working
// directory, id and creation time to steam-launch.log beside itself, in UTF-8 (so a folder or an
// argument outside every code page is recorded as it arrived), then waits until it is terminated.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size) - 1);
    return text;
}

// The process's creation time as the system recorded it (100-ns units since 1601).
unsigned long long CreationTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

int main() {
    std::wstring log(32768, L'\0');
    log.resize(GetModuleFileNameW(nullptr, log.data(), static_cast<DWORD>(log.size())));
    log.resize(log.find_last_of(L'\\') + 1);
    log += L"steam-launch.log";

    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
    const std::string record = "cmdline=" + Utf8(GetCommandLineW()) + "\ncwd=" + Utf8(cwd.c_str()) +
                               "\npid=" + std::to_string(GetCurrentProcessId()) +
                               "\ncreated=" + std::to_string(CreationTime()) + "\n";
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        CloseHandle(file);
    }
    Sleep(INFINITE);
    return 0;
}
