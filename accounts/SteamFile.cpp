#include "accounts/SteamFile.h"

std::wstring SteamFileBackupPath(const std::wstring& pathWide) { return pathWide + L".sorvella.bak"; }

std::wstring SteamFileTemporaryPath(const std::wstring& pathWide, unsigned long processId) {
    // Decimal digits made here: std::to_wstring goes through the wide printf family, which would
    // bring its whole machinery into the program.
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + processId % 10));
        processId /= 10;
    } while (processId != 0);
    return pathWide + L".sorvella." + digits + L".tmp";
}
