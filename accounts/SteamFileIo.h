#pragma once
// The Windows half of SteamFile.h: reading, patching and putting back one of Steam's files, and
// keeping a copy of bytes that could not be put back.
#include <string>

#include "accounts/SteamFile.h"

// The file's bytes as a patch reads them: Read only when the whole file, at most kVdfPatchLimit
// bytes, was read.
[[nodiscard]] SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes);

// Reads the file, asks plan for the edits and commits them (see SteamFile.h). A file whose size
// or last write changes between the read and the move is read and patched once more.
[[nodiscard]] SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan);

// Puts bytes back as the file's whole content through a temporary file and a move alone (the
// backup is never touched); Unchanged when the file already reads as wanted.
[[nodiscard]] SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes);

// Saves bytes as <file>.sorvella.<YYYYMMDD-HHMMSS>.kept beside the file (local time; -2, -3... when
// the name is taken; an existing file is never replaced), else in the user's temporary folder.
// Returns the path written, empty when both failed.
[[nodiscard]] std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes);
