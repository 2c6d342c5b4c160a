#include "app/ActiveProcess_win.h"

namespace {

constexpr const wchar_t* kSteamKey = L"Software\\Valve\\Steam";
constexpr const wchar_t* kActiveProcessKey = L"Software\\Valve\\Steam\\ActiveProcess";
// A value written or deleted under ActiveProcess; a subkey made or deleted.
constexpr DWORD kValuesChanged = REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME;
// Under Software\Valve\Steam only a key made or deleted matters: the client writes many values
// there, and none of them says who is signed in.
constexpr DWORD kKeyMade = REG_NOTIFY_CHANGE_NAME;

std::optional<std::uint32_t> ReadDword(HKEY key, const wchar_t* name) noexcept {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return std::nullopt;
    return value;
}

bool KeyExists(const wchar_t* subKey) noexcept {
    base::UniqueKey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, key.Put()) == ERROR_SUCCESS;
}

}  // namespace

ActiveProcessValues ReadActiveProcess() {
    ActiveProcessValues values;
    base::UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kActiveProcessKey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
        return values;
    values.activeUser = ReadDword(key.Get(), L"ActiveUser");
    values.pid = ReadDword(key.Get(), L"pid");
    return values;
}

SignedInAccount ReadSignedInAccount(const AccountRecords& records) {
    SignedInAccount signedIn;
    const ActiveProcessValues values = ReadActiveProcess();
    // Nobody signed in (or nothing published): no process is looked at.
    if (values.activeUser.value_or(0) == 0 || !values.pid) return signedIn;
    base::UniqueKernelHandle client = OpenClientOfThisSession(*values.pid);
    signedIn.position = SignedInPosition(records, *values.activeUser, static_cast<bool>(client));
    if (signedIn.position != 0) signedIn.client = std::move(client);
    return signedIn;
}

bool ActiveProcessWatch::Watch(const wchar_t* subKey, DWORD filter) noexcept {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_NOTIFY, key_.Put()) == ERROR_SUCCESS &&
        RegNotifyChangeKeyValue(key_.Get(), FALSE, filter, event_.Get(), TRUE) == ERROR_SUCCESS)
        return true;
    key_.Reset();
    return false;
}

void ActiveProcessWatch::Arm() noexcept {
    // The key watched so far, while it is there: one more change asked for.
    if (key_ && onActiveProcess_ &&
        RegNotifyChangeKeyValue(key_.Get(), FALSE, kValuesChanged, event_.Get(), TRUE) == ERROR_SUCCESS)
        return;
    // A key of its own and a new event: closing a key whose change is still awaited signals its
    // event, and that must not wake the loop again.
    for (int look = 0; look < 2; ++look) {
        key_.Reset();
        event_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!event_) return;
        onActiveProcess_ = Watch(kActiveProcessKey, kValuesChanged);
        if (onActiveProcess_) return;
        if (!Watch(kSteamKey, kKeyMade)) return;
        // Made between the two looks, it would go unseen: look once more.
        if (!KeyExists(kActiveProcessKey)) return;
    }
}

void ActiveProcessWatch::Stop() noexcept {
    key_.Reset();
    event_.Reset();
    onActiveProcess_ = false;
}
