#pragma once
// Where the Steam client lives, as it records it in the current user's registry.
#include <string>

// The text of a value under HKEY_CURRENT_USER\subKey, when it is of type REG_SZ or
// REG_EXPAND_SZ (taken literally, nothing expanded), up to its first zero byte. Empty when the
// key or the value is missing or of another type.
[[nodiscard]] std::string ReadRegistryText(const char* subKey, const char* valueName);

// SteamPath under HKEY_CURRENT_USER\Software\Valve\Steam.
[[nodiscard]] std::string ReadSteamPath();
