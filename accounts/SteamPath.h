#pragma once
// Where the Steam client lives, as it records it in the current user's registry.
#include <string>

// SteamPath under HKEY_CURRENT_USER\Software\Valve\Steam, taken literally, as UTF-16; empty when
// missing or not a text value.
[[nodiscard]] std::wstring ReadSteamPathWide();
