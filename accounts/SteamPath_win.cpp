/*
 * Returns the SteamPath text stored under the current user's Software\Valve\Steam registry key.
 */
#include "accounts/SteamPath.h"

#include "base/Registry.h"

std::wstring ReadSteamPathWide() {
    return base::ReadRegistryWideText(L"Software\\Valve\\Steam", L"SteamPath");
}
