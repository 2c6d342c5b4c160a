// Stand-in of today's Steam client for the end-to-end tests.
//
// Started as a client, it appends its raw command line, working directory, id and creation time
// to steam-launch.log beside itself, in UTF-8 (so a folder or an argument outside every code page
// is recorded as it arrived), then decides as today's client does whom it signs in:
//   signin=NAME      AutoLoginUser, silently: config\config.vdf does not ask for the chooser
//                    ("AlwaysShowUserChooser" "1") and, in a file of today's layout (any record
//                    holds AutoLogin), the account's record holds "AutoLogin" "1";
//   chooser=1        otherwise ("Who's playing?");
//   offline=1        the signed-in account's WantsOfflineMode is "1".
// Like the client it says whom it signed in under HKCU\Software\Valve\Steam\ActiveProcess:
// ActiveUser (DWORD, the account id: the record's SteamID64 less 76561197960265728) and pid when
// it signs in silently, ActiveUser 0 at the chooser and when it quits.
// Started while a stand-in of its folder runs (and not to ask it to quit), it hands its command
// line over as the client does: it appends "handoff=" and its raw command line to the log and
// ends; the running one stays signed in.
// It keeps config\loginusers.vdf and the signed-in account's userdata\<id>\config\localconfig.vdf
// as it read them and waits. "steam.exe -shutdown" (a second start) asks every running stand-in
// of the same folder to quit: each then saves both files as it read them at its start (as the
// client saves its own copies on exit), logs "ended=shutdown" and ends. Files beside it change
// that, as a hung or crashing client would:
//   standin-ignore-shutdown     the request is ignored (the switch has to terminate it);
//   standin-no-handoff          a start while another runs stays as a second client (two clients
//                               of one folder, as a second copy started another way would be);
//   standin-truncate-on-shutdown  loginusers.vdf and the signed-in account's localconfig.vdf are
//                               cut in half, then the request is ignored;
//   standin-slow-shutdown       the client takes 15 s to save and quit (a cloud sync, a game
//                               closing): past the switch's 10 s, then it quits as asked;
//   standin-latin1-on-shutdown  loginusers.vdf is saved whole with one account more, whose persona
//                               name holds a Latin-1 byte ("Jos\xE9"), then the request is ignored.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "accounts/SteamId.h"
#include "accounts/VdfPatch.h"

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

bool ReadAll(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.assign(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(ok ? read : 0);
    return ok != FALSE;
}

// Written in place, as the client does: truncated, then written.
void WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void AppendLog(const std::wstring& log, const std::string& record) {
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring AutoLoginUser() {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"AutoLoginUser", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return {};
    return value;
}

std::string_view ValueOf(std::string_view text, const VdfEntry& entry) {
    return text.substr(entry.valueOffset, entry.valueLength);
}

// Publishes the signed-in account as the client does (0: nobody).
void PublishActiveUser(std::uint64_t accountId) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam\\ActiveProcess", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD user = static_cast<DWORD>(accountId);
    const DWORD pid = GetCurrentProcessId();
    RegSetValueExW(key, L"ActiveUser", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&user), sizeof(user));
    if (accountId != 0) RegSetValueExW(key, L"pid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof(pid));
    RegCloseKey(key);
}

// Whom the client signs in, as the log line says it; accountId is the signed-in account's id
// (0 at the chooser).
std::string SignIn(const std::string& config, bool haveConfig, const std::string& loginUsers,
                   const std::string& accountUtf8, std::uint64_t& accountId) {
    accountId = 0;
    std::vector<VdfEntry> entries;
    if (haveConfig && ParseVdf(config, entries)) {
        for (const VdfEntry& entry : entries)
            if (!entry.isBlock && VdfKeyEquals(entry.key, "AlwaysShowUserChooser") && ValueOf(config, entry) == "1")
                return "chooser=1\n";
    }
    if (accountUtf8.empty() || !ParseVdf(loginUsers, entries)) return "chooser=1\n";
    bool todayLayout = false;
    for (const VdfEntry& entry : entries)
        if (!entry.isBlock && VdfKeyEquals(entry.key, "AutoLogin")) todayLayout = true;
    // The fields of the account's records (a record's block comes before its fields).
    std::vector<char> isAccount(entries.size(), 0);
    bool marked = !todayLayout, offline = false;
    for (const VdfEntry& field : entries)
        if (!field.isBlock && field.parent >= 0 && VdfKeyEquals(field.key, "AccountName") &&
            VdfKeyEquals(UnescapeVdf(ValueOf(loginUsers, field)), accountUtf8))
            isAccount[static_cast<std::size_t>(field.parent)] = 1;
    for (const VdfEntry& field : entries) {
        if (field.isBlock || field.parent < 0 || !isAccount[static_cast<std::size_t>(field.parent)]) continue;
        if (VdfKeyEquals(field.key, "AutoLogin") && ValueOf(loginUsers, field) == "1") marked = true;
        if (VdfKeyEquals(field.key, "WantsOfflineMode") && ValueOf(loginUsers, field) == "1") offline = true;
    }
    if (!marked) return "chooser=1\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (isAccount[i] && AccountIdOfKey(UnescapeVdf(entries[i].key), accountId)) break;
    return "signin=" + accountUtf8 + "\n" + (offline ? "offline=1\n" : "");
}

// The request event of the stand-ins of one folder (a kernel name holds no backslash).
std::wstring EventName(std::wstring folder) {
    for (wchar_t& c : folder)
        if (c == L'\\' || c == L':' || c == L'/') c = L'_';
    return L"Local\\SorvellaStandinShutdown" + folder;
}

bool AskedToShutDown() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    bool found = false;
    for (int i = 1; i < count; ++i)
        if (lstrcmpiW(args[i], L"-shutdown") == 0) found = true;
    LocalFree(args);
    return found;
}

}  // namespace

int main() {
    std::wstring folder(32768, L'\0');
    folder.resize(GetModuleFileNameW(nullptr, folder.data(), static_cast<DWORD>(folder.size())));
    folder.resize(folder.find_last_of(L'\\') + 1);
    const std::wstring log = folder + L"steam-launch.log";

    if (AskedToShutDown()) {
        HANDLE request = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(folder).c_str());
        if (request != nullptr) {
            SetEvent(request);
            CloseHandle(request);
        }
        AppendLog(folder + L"steam-shutdown.log", "request=" + std::to_string(GetCurrentProcessId()) + "\n");
        return 0;
    }

    // A client of this folder runs: it takes the arguments over.
    HANDLE running = Exists(folder + L"standin-no-handoff")
                         ? nullptr
                         : OpenEventW(SYNCHRONIZE, FALSE, EventName(folder).c_str());
    if (running != nullptr) {
        CloseHandle(running);
        AppendLog(log, "handoff=" + Utf8(GetCommandLineW()) + "\n");
        return 0;
    }

    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
    const std::wstring loginUsersPath = folder + L"config\\loginusers.vdf";
    std::string loginUsers, config;
    const bool haveLoginUsers = ReadAll(loginUsersPath, loginUsers);
    const bool haveConfig = ReadAll(folder + L"config\\config.vdf", config);
    // Ready for requests before it says it runs.
    HANDLE request = CreateEventW(nullptr, TRUE, FALSE, EventName(folder).c_str());
    if (request != nullptr) ResetEvent(request);
    std::uint64_t accountId = 0;
    const std::string signIn = SignIn(config, haveConfig, loginUsers, Utf8(AutoLoginUser().c_str()), accountId);
    const std::wstring localConfigPath =
        folder + L"userdata\\" + std::to_wstring(accountId) + L"\\config\\localconfig.vdf";
    std::string localConfig;
    const bool haveLocalConfig = accountId != 0 && ReadAll(localConfigPath, localConfig);
    PublishActiveUser(accountId);
    AppendLog(log, "cmdline=" + Utf8(GetCommandLineW()) + "\ncwd=" + Utf8(cwd.c_str()) +
                       "\npid=" + std::to_string(GetCurrentProcessId()) +
                       "\ncreated=" + std::to_string(CreationTime()) + "\n" + signIn);

    if (request == nullptr) Sleep(INFINITE);
    WaitForSingleObject(request, INFINITE);
    if (Exists(folder + L"standin-truncate-on-shutdown")) {
        WriteAll(loginUsersPath, loginUsers.substr(0, loginUsers.size() / 2));
        if (haveLocalConfig) WriteAll(localConfigPath, localConfig.substr(0, localConfig.size() / 2));
        Sleep(INFINITE);
    }
    if (Exists(folder + L"standin-latin1-on-shutdown")) {
        const std::size_t last = loginUsers.rfind('}');
        if (last != std::string::npos)
            WriteAll(loginUsersPath, loginUsers.substr(0, last) +
                                         "\t\"76561198000000099\"\n\t{\n\t\t\"AccountName\"\t\t\"jose\"\n"
                                         "\t\t\"PersonaName\"\t\t\"Jos\xE9\"\n\t\t\"RememberPassword\"\t\t\"1\"\n\t}\n" +
                                         loginUsers.substr(last));
        Sleep(INFINITE);
    }
    if (Exists(folder + L"standin-ignore-shutdown")) Sleep(INFINITE);
    if (Exists(folder + L"standin-slow-shutdown")) Sleep(15000);
    if (haveLoginUsers) WriteAll(loginUsersPath, loginUsers);
    if (haveLocalConfig) WriteAll(localConfigPath, localConfig);
    PublishActiveUser(0);
    AppendLog(log, "ended=shutdown pid=" + std::to_string(GetCurrentProcessId()) + "\n");
    return 0;
}
