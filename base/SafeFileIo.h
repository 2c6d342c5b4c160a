#pragma once
// The Windows half of SafeFile.h: reading, patching, putting back and copying a file of the
// user's, on the real file system. systemError, when given, receives the Windows error of the
// last file call that failed (0 for none), for the message.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/SafeFile.h"

namespace base {

// The file's bytes, read whole through one handle. Held when a sharing or lock violation lasted
// about a second; DoesNotRead when it cannot be opened, is over limit or delivers fewer bytes
// than its size; OutOfMemory when its bytes do not fit (bytes is then empty). A read-only file
// reads like any other; seen tells its attributes.
[[nodiscard]] FileRead ReadWholeFile(const std::wstring& pathWide, std::uint64_t limit, std::string& bytes,
                                     FileSeen* seen = nullptr, unsigned long* systemError = nullptr);

// Reads the file, asks plan for the edits and commits them under rules (see SafeFile.h). A file
// whose size or last write changes between the read and the move is read and patched once more.
[[nodiscard]] FileOutcome PatchFile(const std::wstring& pathWide, const FilePlan& plan,
                                    const PatchRules& rules, unsigned long* systemError = nullptr);

// Puts bytes back as the file's whole content through the temporary file and the move alone: no
// backup is touched. A missing file is created; Unchanged when the file already reads as bytes.
// Refused, leaving the file as it is: one that cannot be read now (DoesNotRead, Held,
// OutOfMemory), ReadOnly, SeveralLinks, one that holds something other than replacing (what the
// caller kept a copy of) beyond what HoldsNothing allows (ChangedMeanwhile); then Held,
// ChangedMeanwhile or WriteFailed as for a patch.
[[nodiscard]] FileOutcome RestoreFile(const std::wstring& pathWide, std::uint64_t limit,
                                      const std::string& bytes, std::string_view replacing);

// Saves bytes as a new file <file>.sorvella.<YYYYMMDD-HHMMSS><ending> beside the file's final
// target (local time; -2, -3... before the ending when the name is taken), created with
// CREATE_NEW so nothing is ever replaced; with orTemporaryFolder, under the same name in the
// user's temporary folder when that fails. The path written (as the system gives it, possibly
// with a \\?\ prefix), empty when none could be made.
[[nodiscard]] std::wstring SaveNewCopy(const std::wstring& pathWide, const std::string& bytes,
                                       std::wstring_view ending, bool orTemporaryFolder);

// The final path of what pathWide names (links followed), without reading it; false when the
// system cannot tell it.
[[nodiscard]] bool FinalPathOf(const std::wstring& pathWide, std::wstring& finalPath);

}  // namespace base
