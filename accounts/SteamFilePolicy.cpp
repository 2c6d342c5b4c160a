#include "accounts/SteamFilePolicy.h"

namespace {

constexpr std::wstring_view kBackupSuffix = L".sorvella.bak";
constexpr std::wstring_view kKeptEnding = L".kept";
constexpr std::wstring_view kRemovedEnding = L".removed";

}  // namespace

SteamFileRead ReadSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide, std::string& bytes) {
    return base::ReadWholeFileWith(files, pathWide, kVdfPatchLimit, bytes);
}

SteamFileOutcome PatchSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                    const SteamFilePlan& plan, std::wstring_view copySuffix) {
    base::PatchRules rules;
    rules.limit = kVdfPatchLimit;
    rules.backupSuffix = kBackupSuffix;
    rules.copySuffix = copySuffix;
    return base::PatchFileWith(files, pathWide, plan, rules);
}

SteamFileOutcome RestoreSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                      const std::string& bytes, std::string_view replacing) {
    return base::RestoreFileWith(files, pathWide, kVdfPatchLimit, bytes, replacing);
}

std::wstring SaveKeptCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                              const std::string& bytes) {
    return base::SaveNewCopyWith(files, pathWide, bytes, kKeptEnding, /*orTemporaryFolder=*/true);
}

std::wstring SaveRemovedCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                                 const std::string& bytes) {
    // Unlike kept copies, a removed copy never falls back to the temporary folder, since the undo
    // looks for it beside the file only.
    return base::SaveNewCopyWith(files, pathWide, bytes, kRemovedEnding, /*orTemporaryFolder=*/false);
}
