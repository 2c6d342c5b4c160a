#pragma once
// Replacing one of Steam's files safely: the edits of a patch (VdfPatch.h) committed through a
// complete replacement, with the file as read kept beside it as <file>.sorvella.bak.
//
// The new content goes to a temporary file in the same folder (its name holds the process id),
// is flushed, and is moved over the original with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), retried for about a second while the move meets a sharing violation
// or a denied access. Any failure deletes the temporary file and leaves the original as it was.
// A read-only file, one that does not read, or one over kVdfPatchLimit is never written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"

enum class SteamFileOutcome {
    Written,           // replaced; the backup holds the file as read
    Unchanged,         // nothing to change: not written, backup untouched
    Missing,           // no such file: none is created
    DoesNotRead,       // unreadable, read short, over the limit, or the patch refused its text
    ReadOnly,          // the file's read-only attribute is set
    ChangedMeanwhile,  // its size or last write changed between read and move, twice
    WriteFailed,       // the backup, the temporary file or the move failed; the original stands
};

// Decides the edits for a file's bytes as read; false when its text does not read.
using SteamFilePlan = std::function<bool(std::string_view bytes, std::vector<VdfEdit>& edits)>;

// The file name of the backup and of the temporary files beside pathWide.
[[nodiscard]] std::wstring SteamFileBackupPath(const std::wstring& pathWide);
[[nodiscard]] std::wstring SteamFileTemporaryPath(const std::wstring& pathWide, unsigned long processId);
