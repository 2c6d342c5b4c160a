/*
 * Finds which listed account the running Steam client has signed in, from the ActiveUser and pid
 * values under HKCU\Software\Valve\Steam\ActiveProcess. The first listed record whose key yields
 * that account id is the candidate. It counts only when the pid is a live process of this session
 * whose image is named steam.exe. Any missing value, zero ActiveUser, no match or failed process
 * check gives 0.
 */
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "accounts/SteamId.h"
#include "app/AccountPickerView.h"
#include "app/SignedInAccount.h"
#include "base/Handles.h"

namespace {

bool ReadDword(HKEY key, const wchar_t* name, DWORD& value) {
    DWORD type = 0;
    DWORD bytes = sizeof value;
    // bytes goes in as the buffer size and comes back as the stored size. A value of another type
    // or length fails, even if it was read.
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && bytes == sizeof value;
}

// Whether the process runs, is named steam.exe and belongs to this Windows session.
bool IsOwnRunningClient(DWORD pid) {
    if (pid == 0) return false;
    DWORD session = 0;
    DWORD ownSession = 0;
    // Sessions are compared first, so processes of other sessions are rejected before any process
    // handle is opened.
    if (!ProcessIdToSessionId(pid, &session) || !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) ||
        session != ownSession)
        return false;
    const base::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    DWORD exitCode = 0;
    // The process must still be running, not merely have an openable handle.
    if (!GetExitCodeProcess(process.Get(), &exitCode) || exitCode != STILL_ACTIVE) return false;
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process.Get(), 0, path, &length)) return false;
    const std::wstring_view image(path, length);
    const std::size_t slash = image.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? image : image.substr(slash + 1);
    // The match ignores case, so "Steam.exe" matches; the folder part of the path is ignored.
    return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), L"steam.exe", -1, TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

std::size_t SignedInAccountPosition(const AccountRecords& accounts) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam\\ActiveProcess", 0, KEY_QUERY_VALUE,
                      &opened) != ERROR_SUCCESS)
        return 0;
    DWORD activeUser = 0;
    DWORD pid = 0;
    {
        // The key handle is scoped to this block, so it is closed before the records are scanned.
        const base::UniqueKey key(opened);
        if (!ReadDword(key.Get(), L"ActiveUser", activeUser) || activeUser == 0) return 0;
        if (!ReadDword(key.Get(), L"pid", pid)) return 0;
    }
    std::size_t found = 0;
    for (std::size_t position = 1; position <= accounts.Count() && found == 0; ++position) {
        const SteamAccount account = accounts.At(position);
        std::uint64_t accountId = 0;
        if (IsListed(account) && AccountIdOfKey(account.SteamId, accountId) && accountId == activeUser)
            found = position;
    }
    // The process is checked only after a record matches, so no process is opened when nothing
    // matches.
    return found != 0 && IsOwnRunningClient(pid) ? found : 0;
}
