// What any program that switches the client has to do, and nothing more, with every step a safe
// switch takes with Steam's files: create its (hidden) window; read SteamExe and SteamPath; list
// steam.exe with the sessions of all processes and ask the client's image; read loginusers.vdf and
// config.vdf before the request (final path, identity and attributes, all bytes); ask the client
// to quit ("STEAMEXE" -shutdown) and wait for its end (dispatching messages, as Sorvella does;
// after 10 s it is ended); then for each file: read it again with its stamp, save the backup
// (temporary file written and flushed, moved over the .sorvella.bak), write the new content to a
// temporary file (flushed, attributes set), check the stamp, move it over the file (written
// through) and clean up stale temporary files; write AutoLoginUser and RememberPassword; start the
// client. The files' content is written back unchanged: the patch's own work is not the floor's.
// The account name is the text after "-user=" on the command line. Built like the product by
// tools/bench.sh; it shows how much of a switch's time is Sorvella's own.
#include <windows.h>

#include <tlhelp32.h>
#include <wtsapi32.h>

#include <cstring>
#include <string>
#include <vector>

static std::vector<DWORD> FindSteam() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"steam.exe") == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

static DWORD SessionsKnown() {  // the session list a switch reads to keep to its own session
    HMODULE wts = LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    auto enumerate = reinterpret_cast<decltype(&WTSEnumerateProcessesW)>(
        reinterpret_cast<void*>(GetProcAddress(wts, "WTSEnumerateProcessesW")));
    auto release = reinterpret_cast<decltype(&WTSFreeMemory)>(
        reinterpret_cast<void*>(GetProcAddress(wts, "WTSFreeMemory")));
    WTS_PROCESS_INFOW* processes = nullptr;
    DWORD count = 0;
    if (enumerate && release && enumerate(WTS_CURRENT_SERVER_HANDLE, 0, 1, &processes, &count))
        release(processes);
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return count;
}

static std::wstring ImageOf(DWORD id) {
    wchar_t path[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) return {};
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return ok ? std::wstring(path, size) : std::wstring();
}

static std::wstring ReadText(HKEY key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return {};
    return buffer;
}

struct Seen {
    std::wstring target;
    std::string bytes;
    BY_HANDLE_FILE_INFORMATION info{};
};

// Opens the file, asks its final path and identity (links, attributes, stamp) and reads it.
static bool ReadStamped(const std::wstring& path, Seen& seen) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    wchar_t final[MAX_PATH * 2];
    const DWORD length = GetFinalPathNameByHandleW(file, final, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    seen.target = length > 4 && length < MAX_PATH * 2 ? std::wstring(final + 4, length - 4) : path;
    bool ok = GetFileInformationByHandle(file, &seen.info) != FALSE;
    seen.bytes.assign(seen.info.nFileSizeLow, '\0');
    DWORD got = 0;
    ok = ok &&
         (seen.bytes.empty() || (ReadFile(file, seen.bytes.data(), seen.info.nFileSizeLow, &got, nullptr) &&
                                 got == seen.info.nFileSizeLow));
    CloseHandle(file);
    return ok;
}

static bool WriteTemporary(const std::wstring& path, const std::string& bytes, DWORD attributes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
              put == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    ok = ok && SetFileAttributesW(path.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

static bool Move(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

static void CleanStaleTemporaries(const std::wstring& target) {
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((target + L".sorvella.*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const wchar_t* digits = wcsstr(found.cFileName, L".sorvella.");
        const DWORD id = digits ? wcstoul(digits + 10, nullptr, 10) : 0;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (process == nullptr)
            DeleteFileW((folder + found.cFileName).c_str());
        else
            CloseHandle(process);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The file replaced through a temporary file after its backup, as a switch does.
static void Replace(const std::wstring& path) {
    Seen seen;
    if (!ReadStamped(path, seen) || seen.info.nNumberOfLinks > 1 ||
        (seen.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        return;
    const std::wstring temporary =
        seen.target + L".sorvella." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    if (!WriteTemporary(temporary, seen.bytes, FILE_ATTRIBUTE_ARCHIVE) ||
        !Move(temporary, seen.target + L".sorvella.bak"))
        return;
    if (!WriteTemporary(temporary, seen.bytes,
                        seen.info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN)))
        return;
    WIN32_FILE_ATTRIBUTE_DATA now{};
    if (!GetFileAttributesExW(seen.target.c_str(), GetFileExInfoStandard, &now) ||
        CompareFileTime(&now.ftLastWriteTime, &seen.info.ftLastWriteTime) != 0 ||
        now.nFileSizeLow != seen.info.nFileSizeLow) {
        DeleteFileW(temporary.c_str());
        return;
    }
    if (!Move(temporary, seen.target)) DeleteFileW(temporary.c_str());
    CleanStaleTemporaries(seen.target);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const wchar_t* line = GetCommandLineW();
    const wchar_t* user = wcsstr(line, L"-user=");
    const std::wstring account = user ? user + 6 : L"";
    HWND window = CreateWindowExW(0, L"STATIC", L"MinSwitch", WS_POPUP, 0, 0, 272, 215, nullptr, nullptr,
                                  instance, nullptr);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", 0, nullptr, 0, KEY_WRITE | KEY_READ,
                    nullptr, &key, nullptr);
    const std::wstring exe = ReadText(key, L"SteamExe"), directory = ReadText(key, L"SteamPath");
    const std::wstring files[] = {directory + L"\\config\\loginusers.vdf",
                                  directory + L"\\config\\config.vdf"};

    const std::vector<DWORD> clients = FindSteam();
    (void)SessionsKnown();
    if (!clients.empty()) {
        (void)ImageOf(clients.front());
        Seen before[2];
        for (int i = 0; i < 2; ++i) (void)ReadStamped(files[i], before[i]);  // kept for a put-back
        std::wstring request = L"\"" + exe + L"\" -shutdown";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(exe.c_str(), request.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, clients.front())) {
            const DWORD start = GetTickCount();
            for (DWORD elapsed = 0; elapsed < 10000; elapsed = GetTickCount() - start) {
                if (MsgWaitForMultipleObjects(1, &process, FALSE, 10000 - elapsed, QS_ALLINPUT) !=
                    WAIT_OBJECT_0 + 1)
                    break;
                MSG message;
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            }
            if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, 0);
            CloseHandle(process);
        }
        if (!FindSteam().empty()) return 0;
        (void)SessionsKnown();
    }
    for (const std::wstring& file : files) Replace(file);
    const DWORD one = 1;
    RegSetValueExW(key, L"AutoLoginUser", 0, REG_SZ, reinterpret_cast<const BYTE*>(account.c_str()),
                   static_cast<DWORD>((account.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"RememberPassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    DestroyWindow(window);
    return 0;
}
