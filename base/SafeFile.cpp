#include "base/SafeFile.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/Decimal.h"

namespace base {

std::wstring TemporaryPathOf(const std::wstring& pathWide, unsigned long processId) {
    return pathWide + L".sorvella." + DecimalWide(processId) + L".tmp";
}

namespace {

// How long a read or a move is retried while something holds the file for a moment (a virus
// scanner, the search indexer, the client closing it), and how long it pauses in between.
constexpr std::uint32_t kHeldRetryMilliseconds = 1000;
constexpr std::uint32_t kHeldRetryPause = 50;

// How many names a copy tries in one folder (the second one adds -2, and so on).
constexpr int kCopyNames = 100;

// A block of bytes from malloc: where it runs out, the caller is told instead of the program
// ending in the new-handler.
class Bytes {
public:
    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { std::free(data_); }

    [[nodiscard]] bool Allocate(std::size_t size) noexcept {
        std::free(data_);
        data_ = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
        size_ = data_ != nullptr ? size : 0;
        return data_ != nullptr;
    }
    [[nodiscard]] char* Data() noexcept { return data_; }
    [[nodiscard]] std::string_view View() const noexcept { return {data_ != nullptr ? data_ : "", size_}; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Opens and reads the whole file into the block allocate(size) returns (null: out of memory),
// retried for about a second while the file is held.
template <class Allocate>
FileRead ReadStamped(FileSystem& files, const std::wstring& path, std::uint64_t limit, FileSeen& seen,
                     Allocate&& allocate) {
    const std::uint32_t start = files.Milliseconds();
    for (;;) {
        seen.target.clear();
        FileError error = files.OpenToRead(path, seen.stamp, seen.links, seen.target);
        if (error == FileError::None) {
            if (seen.target.empty()) seen.target = path;
            if (seen.stamp.size > limit) {
                files.CloseOpened();
                return FileRead::DoesNotRead;
            }
            const auto size = static_cast<std::size_t>(seen.stamp.size);
            char* const into = allocate(size);
            if (into == nullptr) {
                files.CloseOpened();
                return FileRead::OutOfMemory;
            }
            error = files.ReadOpened(into, size);
            files.CloseOpened();
            if (error == FileError::None) return FileRead::Read;
        }
        if (error == FileError::Missing) return FileRead::Missing;
        if (error != FileError::Held) return FileRead::DoesNotRead;
        if (files.Milliseconds() - start >= kHeldRetryMilliseconds) return FileRead::Held;
        files.Pause(kHeldRetryPause);
    }
}

FileOutcome OutcomeOf(FileRead read) noexcept {
    switch (read) {
        case FileRead::Read:
            break;
        case FileRead::Missing:
            return FileOutcome::Missing;
        case FileRead::Held:
            return FileOutcome::Held;
        case FileRead::OutOfMemory:
            return FileOutcome::OutOfMemory;
        case FileRead::DoesNotRead:
            return FileOutcome::DoesNotRead;
    }
    return FileOutcome::DoesNotRead;
}

// A new temporary file holding bytes; a name already taken (a leftover, a planted link) is
// deleted once and the creation tried again.
FileOutcome WriteTemporary(FileSystem& files, const std::wstring& temporary, std::string_view bytes,
                           std::uint32_t attributes) {
    FileError error = files.CreateNew(temporary, bytes, attributes);
    if (error == FileError::NameTaken) {
        (void)files.Delete(temporary);
        error = files.CreateNew(temporary, bytes, attributes);
        if (error == FileError::NameTaken) return FileOutcome::Held;
    }
    return error == FileError::None ? FileOutcome::Written : FileOutcome::WriteFailed;
}

// Moves the temporary file over target, retried for about a second while target is held.
FileOutcome MoveWithRetries(FileSystem& files, const std::wstring& temporary, const std::wstring& target) {
    const std::uint32_t start = files.Milliseconds();
    for (;;) {
        const FileError error = files.MoveOver(temporary, target);
        if (error == FileError::None) return FileOutcome::Written;
        const bool passing = error == FileError::Held || error == FileError::Denied;
        if (!passing || files.Milliseconds() - start >= kHeldRetryMilliseconds)
            return error == FileError::Held ? FileOutcome::Held : FileOutcome::WriteFailed;
        files.Pause(kHeldRetryPause);
    }
}

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y) return false;
    }
    return true;
}

// Deletes <target>.sorvella.<digits>.tmp files whose process no longer exists: what a process
// ended in the middle of a replacement left behind.
void DeleteStaleTemporaries(FileSystem& files, const std::wstring& target) {
    const std::wstring prefix = target + L".sorvella.";
    const std::wstring_view suffix = L".tmp";
    const unsigned long own = files.ProcessId();
    for (const std::wstring& name : files.TemporaryFilesOf(target)) {
        if (name.size() <= prefix.size() + suffix.size()) continue;
        const std::wstring_view view(name);
        if (!EqualsIgnoringAsciiCase(view.substr(0, prefix.size()), prefix)) continue;
        if (!EqualsIgnoringAsciiCase(view.substr(view.size() - suffix.size()), suffix)) continue;
        const std::wstring_view digits =
            view.substr(prefix.size(), view.size() - prefix.size() - suffix.size());
        if (digits.size() > 10) continue;
        std::uint64_t id = 0;
        bool allDigits = true;
        for (const wchar_t c : digits) {
            if (c < L'0' || c > L'9') allDigits = false;
            id = id * 10 + static_cast<std::uint64_t>(c - L'0');
        }
        if (!allDigits || id > 0xFFFFFFFFu || id == own) continue;
        if (files.ProcessGone(static_cast<unsigned long>(id))) (void)files.Delete(name);
    }
}

// Replaces target with bytes through the temporary file and the move, with no check of what
// target holds: for the backup and the copies beside the file.
FileOutcome ReplaceCopy(FileSystem& files, const std::wstring& target, const std::wstring& temporary,
                        std::string_view bytes) {
    const FileOutcome written = WriteTemporary(files, temporary, bytes, kFileArchive);
    if (written != FileOutcome::Written) return written;
    const FileOutcome moved = MoveWithRetries(files, temporary, target);
    if (moved != FileOutcome::Written) (void)files.Delete(temporary);
    return moved;
}

// Replaces the file at target with content, if it still has the stamp it was read with (read
// null: if it is still missing).
FileOutcome ReplaceChecked(FileSystem& files, const std::wstring& target, std::string_view content,
                           const FileStamp* read) {
    const std::wstring temporary = TemporaryPathOf(target, files.ProcessId());
    const std::uint32_t attributes = read != nullptr ? read->attributes & kFileKeptAttributes : kFileArchive;
    const FileOutcome written = WriteTemporary(files, temporary, content, attributes);
    if (written != FileOutcome::Written) return written;
    FileStamp now;
    const FileError looked = files.StampOf(target, now);
    const bool unchanged =
        read != nullptr ? looked == FileError::None && now == *read : looked == FileError::Missing;
    if (!unchanged) {
        (void)files.Delete(temporary);
        return FileOutcome::ChangedMeanwhile;
    }
    const FileOutcome moved = MoveWithRetries(files, temporary, target);
    if (moved != FileOutcome::Written) {
        (void)files.Delete(temporary);
        return moved;
    }
    DeleteStaleTemporaries(files, target);
    return FileOutcome::Written;
}

enum class Planned { kEdits, kRefused, kOutOfMemory };

// Runs the plan. A build with exceptions (the tests) catches a std::bad_alloc from it; in the
// program, built without them, the plan's own memory stays small.
Planned RunPlan(const FilePlan& plan, std::string_view bytes, std::vector<TextEdit>& edits) {
#if __cpp_exceptions
    try {
        return plan(bytes, edits) ? Planned::kEdits : Planned::kRefused;
    } catch (const std::bad_alloc&) {
        return Planned::kOutOfMemory;
    }
#else
    return plan(bytes, edits) ? Planned::kEdits : Planned::kRefused;
#endif
}

// The edits applied to text into content; false when content's memory cannot be had. The edits
// must be in ascending order, not overlapping and inside the text (EditsFit).
bool EditsFit(std::string_view text, const std::vector<TextEdit>& edits) noexcept {
    std::size_t at = 0;
    for (const TextEdit& edit : edits) {
        if (edit.offset < at || edit.offset > text.size() || edit.length > text.size() - edit.offset)
            return false;
        at = edit.offset + edit.length;
    }
    return true;
}

bool ApplyEdits(std::string_view text, const std::vector<TextEdit>& edits, Bytes& content) {
    std::size_t size = text.size();
    for (const TextEdit& edit : edits) size = size - edit.length + edit.value.size();
    if (!content.Allocate(size)) return false;
    char* out = content.Data();
    std::size_t at = 0;
    for (const TextEdit& edit : edits) {
        std::memcpy(out, text.data() + at, edit.offset - at);
        out += edit.offset - at;
        std::memcpy(out, edit.value.data(), edit.value.size());
        out += edit.value.size();
        at = edit.offset + edit.length;
    }
    std::memcpy(out, text.data() + at, text.size() - at);
    return true;
}

wchar_t Digit(int value) { return static_cast<wchar_t>(L'0' + value % 10); }

// YYYYMMDD-HHMMSS
std::wstring TimeName(const FileLocalTime& t) {
    std::wstring name;
    name += Digit(t.year / 1000);
    name += Digit(t.year / 100);
    name += Digit(t.year / 10);
    name += Digit(t.year);
    for (const int part : {t.month, t.day}) {
        name += Digit(part / 10);
        name += Digit(part);
    }
    name += L'-';
    for (const int part : {t.hour, t.minute, t.second}) {
        name += Digit(part / 10);
        name += Digit(part);
    }
    return name;
}

// A new file <stem>.sorvella.<time>[-N]<ending> holding bytes; empty when none could be made.
std::wstring SaveCopyAs(FileSystem& files, const std::wstring& stem, const std::wstring& time,
                        std::string_view bytes, std::wstring_view ending) {
    for (int number = 1; number <= kCopyNames; ++number) {
        std::wstring name = stem + L".sorvella." + time;
        if (number > 1) name += L"-" + DecimalWide(static_cast<unsigned>(number));
        name += ending;
        const FileError error = files.CreateNew(name, bytes, kFileArchive);
        if (error == FileError::None) return name;
        if (error != FileError::NameTaken) break;
    }
    return {};
}

}  // namespace

FileRead ReadWholeFileWith(FileSystem& files, const std::wstring& pathWide, std::uint64_t limit,
                           std::string& bytes, FileSeen* seen) {
    std::string().swap(bytes);
    FileSeen own;
    const FileRead read = ReadStamped(files, pathWide, limit, seen != nullptr ? *seen : own,
                                      [&bytes](std::size_t size) -> char* {
                                          // The string's own block comes from operator new, which ends the
                                          // program when memory runs out. A block of the same size is asked
                                          // of malloc first and given back right away: on the program's one
                                          // thread, the string's request that follows gets it again.
                                          void* const probe = std::malloc(size + 1);
                                          if (probe == nullptr) return nullptr;
                                          std::free(probe);
#if __cpp_exceptions
                                          try {
                                              bytes.resize(size);
                                          } catch (const std::bad_alloc&) {
                                              return nullptr;
                                          }
#else
        bytes.resize(size);
#endif
                                          return bytes.data();
                                      });
    if (read != FileRead::Read) std::string().swap(bytes);
    return read;
}

namespace {

// A patch; with createMissing a missing file is made from the plan's edits of no bytes (through
// the temporary file and the move, only while it is still missing, and without a backup).
FileOutcome PatchWith(FileSystem& files, const std::wstring& pathWide, const FilePlan& plan,
                      const PatchRules& rules) {
    for (int attempt = 0;; ++attempt) {
        Bytes bytes;
        FileSeen seen;
        const FileRead read = ReadStamped(
            files, pathWide, rules.limit, seen,
            [&bytes](std::size_t size) -> char* { return bytes.Allocate(size) ? bytes.Data() : nullptr; });
        if (read == FileRead::Missing && rules.createMissing) {
            std::vector<TextEdit> edits;
            switch (RunPlan(plan, std::string_view(), edits)) {
                case Planned::kRefused:
                    return FileOutcome::DoesNotRead;
                case Planned::kOutOfMemory:
                    return FileOutcome::OutOfMemory;
                case Planned::kEdits:
                    break;
            }
            if (edits.empty()) return FileOutcome::Unchanged;
            if (!EditsFit(std::string_view(), edits)) return FileOutcome::DoesNotRead;
            Bytes content;
            if (!ApplyEdits(std::string_view(), edits, content)) return FileOutcome::OutOfMemory;
            const FileOutcome made = ReplaceChecked(files, pathWide, content.View(), nullptr);
            if (made == FileOutcome::ChangedMeanwhile && attempt == 0) continue;
            return made;
        }
        if (read != FileRead::Read) return OutcomeOf(read);
        // As root under Wine a write succeeds on a read-only file, which Windows refuses: the
        // attribute is looked at here, so the user's choice holds everywhere.
        if ((seen.stamp.attributes & kFileReadOnly) != 0) return FileOutcome::ReadOnly;
        if (seen.links > 1) return FileOutcome::SeveralLinks;
        std::vector<TextEdit> edits;
        switch (RunPlan(plan, bytes.View(), edits)) {
            case Planned::kRefused:
                return FileOutcome::DoesNotRead;
            case Planned::kOutOfMemory:
                return FileOutcome::OutOfMemory;
            case Planned::kEdits:
                break;
        }
        if (edits.empty()) return FileOutcome::Unchanged;
        if (!EditsFit(bytes.View(), edits)) return FileOutcome::DoesNotRead;
        Bytes content;
        if (!ApplyEdits(bytes.View(), edits, content)) return FileOutcome::OutOfMemory;

        const std::wstring temporary = TemporaryPathOf(seen.target, files.ProcessId());
        // The copy asked for comes first: without it, nothing is written.
        if (!rules.copySuffix.empty() && ReplaceCopy(files, seen.target + std::wstring(rules.copySuffix),
                                                     temporary, bytes.View()) != FileOutcome::Written)
            return FileOutcome::WriteFailed;
        const FileOutcome backup =
            ReplaceCopy(files, seen.target + std::wstring(rules.backupSuffix), temporary, bytes.View());
        if (backup != FileOutcome::Written)
            return backup == FileOutcome::Held ? FileOutcome::Held : FileOutcome::WriteFailed;
        const FileOutcome replaced = ReplaceChecked(files, seen.target, content.View(), &seen.stamp);
        if (replaced == FileOutcome::ChangedMeanwhile && attempt == 0) continue;
        return replaced;
    }
}

}  // namespace

FileOutcome PatchFileWith(FileSystem& files, const std::wstring& pathWide, const FilePlan& plan,
                          const PatchRules& rules) {
    return PatchWith(files, pathWide, plan, rules);
}

bool HoldsNothing(std::string_view bytes) noexcept {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

FileOutcome RestoreFileWith(FileSystem& files, const std::wstring& pathWide, std::uint64_t limit,
                            const std::string& bytes, std::string_view replacing) {
    for (int attempt = 0;; ++attempt) {
        Bytes current;
        FileSeen seen;
        const FileRead read =
            ReadStamped(files, pathWide, limit, seen, [&current](std::size_t size) -> char* {
                return current.Allocate(size) ? current.Data() : nullptr;
            });
        // A file that cannot be read now is left as it is: what it holds is not known.
        if (read != FileRead::Read && read != FileRead::Missing) return OutcomeOf(read);
        const bool missing = read == FileRead::Missing;
        if (missing) {
            seen.target = pathWide;
        } else {
            if ((seen.stamp.attributes & kFileReadOnly) != 0) return FileOutcome::ReadOnly;
            if (seen.links > 1) return FileOutcome::SeveralLinks;
            if (current.View() == bytes) return FileOutcome::Unchanged;
            // Only over what the caller has a copy of, or over nothing.
            if (current.View() != replacing && !HoldsNothing(current.View()))
                return FileOutcome::ChangedMeanwhile;
        }
        const FileOutcome replaced =
            ReplaceChecked(files, seen.target, bytes, missing ? nullptr : &seen.stamp);
        if (replaced == FileOutcome::ChangedMeanwhile && attempt == 0) continue;
        return replaced;
    }
}

std::wstring SaveNewCopyWith(FileSystem& files, const std::wstring& pathWide, const std::string& bytes,
                             std::wstring_view ending, bool orTemporaryFolder) {
    std::wstring target;
    if (!files.FinalPathOf(pathWide, target) || target.empty()) target = pathWide;
    const std::wstring time = TimeName(files.LocalTime());
    std::wstring saved = SaveCopyAs(files, target, time, bytes, ending);
    if (!saved.empty() || !orTemporaryFolder) return saved;
    const std::wstring folder = files.TemporaryFolder();
    if (folder.empty()) return {};
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    return SaveCopyAs(files, folder + name, time, bytes, ending);
}

}  // namespace base
