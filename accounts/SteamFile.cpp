#include "accounts/SteamFile.h"

#include "base/Decimal.h"

std::wstring SteamFileBackupPath(const std::wstring& pathWide) { return pathWide + L".sorvella.bak"; }

std::wstring SteamFileTemporaryPath(const std::wstring& pathWide, unsigned long processId) {
    return pathWide + L".sorvella." + base::DecimalWide(processId) + L".tmp";
}
