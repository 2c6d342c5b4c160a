#include "base/Registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/Handles.h"

namespace base {

std::string ReadRegistryText(const char* subKey, const char* valueName) {
    UniqueKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return {};

    std::vector<char> data(1024);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(data.size());
    LONG status =
        RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    while (status == ERROR_MORE_DATA) {
        // The value may grow between two queries; never ask again with a buffer no larger.
        data.resize(std::max<std::size_t>(size, data.size() * 2));
        size = static_cast<DWORD>(data.size());
        status = RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                  &size);
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};

    // The text runs to its first zero byte, and never past the data the system returned.
    const auto end = data.begin() + std::min<std::size_t>(size, data.size());
    return std::string(data.begin(), std::find(data.begin(), end, '\0'));
}

}  // namespace base
