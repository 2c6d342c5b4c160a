/*
 * Builds the client's command line from the SteamExe path and the pass-through arguments, and the
 * path of an account's localconfig.vdf.
 */
#include "switching/SwitchEnvironment.h"

#include "base/Decimal.h"

std::wstring SteamCommandLine(std::wstring_view steamExeWide, std::wstring_view passThroughWide) {
    std::wstring commandLine;
    // The 3 covers the two quotes and the blank after the closing one.
    commandLine.reserve(steamExeWide.size() + passThroughWide.size() + 3);
    commandLine += L'"';
    commandLine.append(steamExeWide);
    commandLine += L"\" ";
    commandLine.append(passThroughWide);
    return commandLine;
}

std::wstring LocalConfigPath(const std::wstring& steamPathWide, std::uint64_t accountId) {
    return steamPathWide + L"\\userdata\\" + base::DecimalWide(accountId) + L"\\config\\localconfig.vdf";
}
