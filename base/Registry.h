#pragma once
// Reading a text value from the current user's registry.
#include <string>

namespace base {

// The UTF-16 text of a value under HKEY_CURRENT_USER\subKey, when it is of type REG_SZ or
// REG_EXPAND_SZ (taken literally, nothing expanded), up to its first zero character. Empty when
// the key or the value is missing or of another type. The first read goes into a 1,024-byte
// buffer; a longer value is read again into one of the size the system reports. Read with the
// W functions, so a path outside the system's ANSI code page arrives intact.
[[nodiscard]] std::wstring ReadRegistryWideText(const wchar_t* subKey, const wchar_t* valueName);

}  // namespace base
