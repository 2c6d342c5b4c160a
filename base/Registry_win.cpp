#include "base/Registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/Handles.h"

namespace base {

std::wstring ReadRegistryWideText(const wchar_t* subKey, const wchar_t* valueName) {
    UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return {};

    // Sizes are in bytes; the buffer is kept in whole UTF-16 units.
    std::vector<wchar_t> data(1024 / sizeof(wchar_t));
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    LONG status =
        RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    while (status == ERROR_MORE_DATA) {
        // The value may grow between two queries; never ask again with a buffer no larger.
        data.resize(std::max<std::size_t>((size + sizeof(wchar_t) - 1) / sizeof(wchar_t), data.size() * 2));
        size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                  &size);
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};

    // The text runs to its first zero character, and never past the data the system returned (an
    // odd last byte is no whole character).
    const auto end = data.begin() + std::min<std::size_t>(size / sizeof(wchar_t), data.size());
    return std::wstring(data.begin(), std::find(data.begin(), end, L'\0'));
}

}  // namespace base
