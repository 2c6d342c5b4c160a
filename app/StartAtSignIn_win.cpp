/*
 * Reads and writes the current user's Run registry value that starts the program at sign-in.
 * StartsAtSignIn compares the program named in the stored command with this program's own path.
 * SetStartAtSignIn creates the key, then removes or writes the value, telling each failure in a
 * message box.
 */
#include <windows.h>

#include "app/Globals.h"
#include "app/StartAtSignIn.h"
#include "base/Handles.h"
#include "base/Registry.h"

std::wstring ProgramPathWide() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call repeats, for example from 260 to 520 characters.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool StartsAtSignIn() {
    const std::wstring value = base::ReadRegistryWideText(kRunKey, kRunValueName);
    const std::wstring_view named = CommandProgram(value);
    const std::wstring self = ProgramPathWide();
    if (named.empty() || self.empty()) return false;
    // TRUE makes the ordinal comparison ignore case.
    return CompareStringOrdinal(named.data(), static_cast<int>(named.size()), self.data(),
                                static_cast<int>(self.size()), TRUE) == CSTR_EQUAL;
}

bool SetStartAtSignIn(bool on) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created,
                        nullptr) != ERROR_SUCCESS) {
        ShowProgramMessage("失败", "写入失败");
        return false;
    }
    const base::UniqueKey key(created);
    if (!on) {
        const LSTATUS removed = RegDeleteValueW(key.Get(), kRunValueName);
        // A value that is already absent counts as removed.
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
            ShowProgramMessage("失败", "写入失败");
            return false;
        }
        return true;
    }
    const std::wstring command = RunCommandFor(ProgramPathWide());
    if (!RunCommandFits(command)) {
        ShowProgramMessage("失败", "程序路径过长，无法开机启动");
        return false;
    }
    // REG_SZ takes its size in bytes, terminating null included: 10 characters give 22 bytes.
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    if (RegSetValueExW(key.Get(), kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       bytes) != ERROR_SUCCESS) {
        ShowProgramMessage("失败", "写入失败");
        return false;
    }
    return true;
}
