#pragma once
// The Windows half of SteamFile.h: reading, patching, putting back and keeping one of Steam's
// files, on the real file system.
#include <string>
#include <string_view>

#include "accounts/SteamFile.h"

// The file's bytes as a patch reads them. Held when a sharing or lock violation lasted about a
// second; DoesNotRead when it cannot be opened, is over kVdfPatchLimit or delivers fewer bytes
// than its size; OutOfMemory when its bytes do not fit (bytes is then empty).
[[nodiscard]] SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes);

// Reads the file, asks plan for the edits and commits them (see SteamFile.h). A file whose size
// or last write changes between the read and the move is read and patched once more.
[[nodiscard]] SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan);

// As PatchSteamFile, but the bytes as read are first saved as <target><copySuffix> beside the
// file's final target (replacing only an earlier such copy), before the backup; if that copy
// cannot be saved, nothing is written (WriteFailed).
[[nodiscard]] SteamFileOutcome PatchSteamFileSavingOriginal(const std::wstring& pathWide, const SteamFilePlan& plan,
                                                            std::wstring_view copySuffix);

// A file of the program's own (PatchOwnFileWith, SteamFile.h): patched as above, the file as read
// kept as <file><backupSuffix>, a missing file made (its folder must be there). systemError is
// the Windows error of the last file call that failed (0 for none), for the message.
[[nodiscard]] SteamFileOutcome PatchOwnFile(const std::wstring& pathWide, const SteamFilePlan& plan,
                                            std::wstring_view backupSuffix, unsigned long& systemError);

// Puts bytes back as the file's whole content through the temporary file and the move alone:
// <file>.sorvella.bak is never touched. A missing file is created; Unchanged when the file
// already reads as bytes. Refused, leaving the file as it is: one that cannot be read now
// (DoesNotRead, Held, OutOfMemory), ReadOnly, SeveralLinks, one that holds something other than
// replacing (what the caller kept a copy of) beyond blanks and a byte-order mark
// (ChangedMeanwhile); then Held, ChangedMeanwhile or WriteFailed as for a patch.
[[nodiscard]] SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes,
                                                std::string_view replacing);

// Saves bytes as a new file <file>.sorvella.<YYYYMMDD-HHMMSS>.kept beside the file's final target
// (local time; -2, -3... before .kept when the name is taken), created with CREATE_NEW so nothing
// is ever replaced; if that fails, under the same name in the user's temporary folder. The path
// written (as the system gives it, possibly with a \\?\ prefix), empty when both failed.
[[nodiscard]] std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes);

// Saves bytes as a new file <file>.sorvella.<YYYYMMDD-HHMMSS>.removed beside the file's final
// target (local time; -2, -3... before .removed when the name is taken), created with CREATE_NEW
// so no earlier copy is ever replaced. The path written, empty when none could be made.
[[nodiscard]] std::wstring SaveRemovedCopy(const std::wstring& pathWide, const std::string& bytes);
