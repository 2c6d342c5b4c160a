// What any program that switches the client has to do, and nothing more: create its (hidden)
// window, stop steam.exe, wait for it to end (at most 500 ms, dispatching messages, as Sorvella
// does), look again, write AutoLoginUser and RememberPassword, read SteamExe and SteamPath, start
// the client. The account name is the text after "-user="
// on the command line. Built like the product by tools/bench.sh; it shows how much of a
// switch's time is Sorvella's own.
#include <windows.h>

#include <tlhelp32.h>

#include <cstring>
#include <string>

static DWORD FindSteam() {
    DWORD id = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !id; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, "steam.exe") == 0) id = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return id;
}

static std::string ReadText(HKEY key, const char* name) {
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return {};
    return buffer;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const char* user = std::strstr(commandLine, "-user=");
    const std::string account = user ? user + 6 : "";
    HWND window = CreateWindowExA(0, "STATIC", "MinSwitch", WS_POPUP, 0, 0, 272, 215, nullptr, nullptr,
                                  instance, nullptr);
    if (DWORD id = FindSteam()) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 0);
            const DWORD start = GetTickCount();
            for (DWORD elapsed = 0; elapsed < 500; elapsed = GetTickCount() - start) {
                if (MsgWaitForMultipleObjects(1, &process, FALSE, 500 - elapsed, QS_ALLINPUT) != WAIT_OBJECT_0 + 1)
                    break;
                MSG message;
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            }
            CloseHandle(process);
        }
    }
    if (FindSteam()) return 0;
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Valve\\Steam", 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr,
                    &key, nullptr);
    const DWORD one = 1;
    RegSetValueExA(key, "AutoLoginUser", 0, REG_SZ, reinterpret_cast<const BYTE*>(account.c_str()),
                   static_cast<DWORD>(account.size() + 1));
    RegSetValueExA(key, "RememberPassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    const std::string exe = ReadText(key, "SteamExe"), directory = ReadText(key, "SteamPath");
    RegCloseKey(key);
    std::string line = "\"" + exe + "\" ";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    DestroyWindow(window);
    return 0;
}
