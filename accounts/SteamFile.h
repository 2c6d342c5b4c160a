#pragma once
// Replacing one of Steam's files safely: the edits of a patch (VdfPatch.h) committed through a
// complete replacement, with the file as read kept beside it as <file>.sorvella.bak.
//
// The new content goes to a temporary file in the same folder (its name holds the process id),
// is flushed, and is moved over the original with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), retried for about a second while the move meets a sharing violation
// or a denied access. Any failure deletes the temporary file and leaves the original as it was.
// A read-only file, one with several hard links, one that does not read, or one over
// kVdfPatchLimit is never written. A put-back (bytes kept before a forced end) goes through the
// temporary file and the move alone: the backup only ever receives a file that read whole and
// parsed.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"

enum class SteamFileOutcome {
    Written,           // replaced (a patch: the backup holds the file as read; a put-back: no backup)
    Unchanged,         // nothing to change: not written
    Missing,           // no such file: none is created by a patch
    DoesNotRead,       // cannot be opened or read whole, over kVdfPatchLimit, or the plan refused its text
    Held,              // a sharing or lock violation that lasted over a second
    ReadOnly,          // the file's read-only attribute is set
    ChangedMeanwhile,  // its size or last write changed between read and move, twice
    WriteFailed,       // the backup, the temporary file or the move failed; the original stands
    SeveralLinks,      // the file has more than one hard link: never written
    OutOfMemory,       // no memory for its bytes or its edits: left as it was
};

// How a read of a whole file went. A read that meets a sharing violation is retried for about a
// second before it counts as Held.
enum class SteamFileRead { Read, Missing, DoesNotRead, Held, OutOfMemory };

// Decides the edits for a file's bytes as read; false when its text does not read.
using SteamFilePlan = std::function<bool(std::string_view bytes, std::vector<VdfEdit>& edits)>;

// The file name of the backup and of the temporary files beside pathWide.
[[nodiscard]] std::wstring SteamFileBackupPath(const std::wstring& pathWide);
[[nodiscard]] std::wstring SteamFileTemporaryPath(const std::wstring& pathWide, unsigned long processId);
