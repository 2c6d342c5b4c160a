/*
 * Runs Steam's rules on Windows' own file system through base/SafeFileIo.h, with the same limit
 * and suffixes as the file-system-neutral versions. Patches get their rules from SteamRules.
 * PatchSteamFile and PatchSteamFileSavingOriginal differ only in copySuffix: an empty one means no
 * copy of the bytes as read is saved before the backup.
 */
#include "accounts/SteamFilePolicy.h"

#include "base/SafeFileIo.h"

namespace {

// Same suffix as SteamFilePolicy.cpp, so both paths write and find the same backup.
constexpr std::wstring_view kBackupSuffix = L".sorvella.bak";

base::PatchRules SteamRules(std::wstring_view copySuffix) {
    base::PatchRules rules;
    rules.limit = kVdfPatchLimit;
    rules.backupSuffix = kBackupSuffix;
    rules.copySuffix = copySuffix;
    return rules;
}

}  // namespace

SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes) {
    return base::ReadWholeFile(pathWide, kVdfPatchLimit, bytes);
}

SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan) {
    return base::PatchFile(pathWide, plan, SteamRules({}));
}

SteamFileOutcome PatchSteamFileSavingOriginal(const std::wstring& pathWide, const SteamFilePlan& plan,
                                              std::wstring_view copySuffix) {
    return base::PatchFile(pathWide, plan, SteamRules(copySuffix));
}

SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes,
                                  std::string_view replacing) {
    return base::RestoreFile(pathWide, kVdfPatchLimit, bytes, replacing);
}

std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes) {
    return base::SaveNewCopy(pathWide, bytes, L".kept", /*orTemporaryFolder=*/true);
}

std::wstring SaveRemovedCopy(const std::wstring& pathWide, const std::string& bytes) {
    return base::SaveNewCopy(pathWide, bytes, L".removed", /*orTemporaryFolder=*/false);
}
