#pragma once
// The Windows half of SteamFile.h: reading, patching and putting back one of Steam's files.
#include <string>

#include "accounts/SteamFile.h"

// The file's bytes as a patch reads them: false when it is missing, cannot be opened, is over
// kVdfPatchLimit or delivers fewer bytes than its size.
[[nodiscard]] bool ReadSteamFile(const std::wstring& pathWide, std::string& bytes);

// Reads the file, asks plan for the edits and commits them (see SteamFile.h). A file whose size
// or last write changes between the read and the move is read and patched once more.
[[nodiscard]] SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan);

// Puts bytes back as the file's whole content through the same replacement, whatever the file
// holds now (it may not read, or be gone); the backup then holds what it held.
[[nodiscard]] SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes);
