#pragma once
// Steam's rules over the program's file layer (base/SafeFile.h): the file as read kept as
// <file>.sorvella.bak, files up to kVdfPatchLimit, copies kept as .sorvella.<time>.kept (beside
// the file, else in the temporary folder) and removed accounts as .sorvella.<time>.removed
// (beside the file only: the undo looks for them there). The names below are the layer's, as the
// switch and its tests speak of Steam's files.
#include <string>
#include <string_view>

#include "accounts/VdfPatch.h"
#include "base/SafeFile.h"

using SteamFileOutcome = base::FileOutcome;
using SteamFileRead = base::FileRead;
using SteamFilePlan = base::FilePlan;
using SteamFileSystem = base::FileSystem;
using SteamFileStamp = base::FileStamp;
using SteamFileError = base::FileError;
using SteamFileLocalTime = base::FileLocalTime;
inline constexpr std::uint32_t kSteamFileReadOnly = base::kFileReadOnly;
inline constexpr std::uint32_t kSteamFileHidden = base::kFileHidden;
inline constexpr std::uint32_t kSteamFileSystem = base::kFileSystem;
inline constexpr std::uint32_t kSteamFileArchive = base::kFileArchive;
inline constexpr std::uint32_t kSteamFileNotContentIndexed = base::kFileNotContentIndexed;

// The steps on any file system (the tests' fakes); SteamFilePolicy_win.cpp runs them on Windows'.
[[nodiscard]] SteamFileRead ReadSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                              std::string& bytes);
// copySuffix: when not empty, the bytes as read are first saved as <target><copySuffix>.
[[nodiscard]] SteamFileOutcome PatchSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                                  const SteamFilePlan& plan, std::wstring_view copySuffix);
// replacing is what the caller found in the file and kept a copy of (base::RestoreFileWith).
[[nodiscard]] SteamFileOutcome RestoreSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                                    const std::string& bytes, std::string_view replacing);
// Whether bytes hold nothing a client wrote on purpose (base::HoldsNothing).
[[nodiscard]] inline bool SteamFileHoldsNothing(std::string_view bytes) noexcept {
    return base::HoldsNothing(bytes);
}
[[nodiscard]] std::wstring SaveKeptCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                                            const std::string& bytes);
[[nodiscard]] std::wstring SaveRemovedCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                                               const std::string& bytes);

// On Windows' file system.
// The file's bytes as a patch reads them (base::ReadWholeFile with Steam's limit).
[[nodiscard]] SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes);
// Reads the file, asks plan for the edits and commits them, the file as read kept as
// <file>.sorvella.bak. Never creates a missing file.
[[nodiscard]] SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan);
// As PatchSteamFile, but the bytes as read are first saved as <target><copySuffix> beside the
// file's final target (replacing only an earlier such copy), before the backup; if that copy
// cannot be saved, nothing is written (WriteFailed).
[[nodiscard]] SteamFileOutcome PatchSteamFileSavingOriginal(const std::wstring& pathWide,
                                                            const SteamFilePlan& plan,
                                                            std::wstring_view copySuffix);
// Puts bytes back as the file's whole content over what the caller kept a copy of (replacing) or
// over nothing; <file>.sorvella.bak is never touched (see base::RestoreFile).
[[nodiscard]] SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes,
                                                std::string_view replacing);
// Saves bytes as a new file <file>.sorvella.<YYYYMMDD-HHMMSS>.kept beside the file's final target
// (-2, -3... before .kept when the name is taken), never replacing anything; if that fails, under
// the same name in the user's temporary folder. The path written, empty when both failed.
[[nodiscard]] std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes);
// Saves bytes as a new file <file>.sorvella.<YYYYMMDD-HHMMSS>.removed beside the file's final
// target, never replacing an earlier copy. The path written, empty when none could be made.
[[nodiscard]] std::wstring SaveRemovedCopy(const std::wstring& pathWide, const std::string& bytes);
