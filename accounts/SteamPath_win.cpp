#include "accounts/SteamPath.h"

#include "base/Registry.h"

std::string ReadSteamPath() { return base::ReadRegistryText("Software\\Valve\\Steam", "SteamPath"); }
