#include "accounts/SteamFile.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/Decimal.h"

std::wstring SteamFileBackupPath(const std::wstring& pathWide) { return pathWide + L".sorvella.bak"; }

std::wstring SteamFileTemporaryPath(const std::wstring& pathWide, unsigned long processId) {
    return pathWide + L".sorvella." + base::DecimalWide(processId) + L".tmp";
}

namespace {

// How long a read or a move is retried while something holds the file for a moment (a virus
// scanner, the search indexer, the client closing it), and how long it pauses in between.
constexpr std::uint32_t kHeldRetryMilliseconds = 1000;
constexpr std::uint32_t kHeldRetryPause = 50;

// How many names a kept copy tries in one folder (the second one adds -2, and so on).
constexpr int kKeptCopyNames = 100;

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

// A file as one handle saw it.
struct Seen {
    SteamFileStamp stamp;
    std::uint32_t links = 1;
    std::wstring target;  // its final path, or the path as given when the system cannot tell
};

// Opens and reads the whole file into the block allocate(size) returns (null: out of memory),
// retried for about a second while the file is held.
template <class Allocate>
SteamFileRead ReadStamped(SteamFileSystem& files, const std::wstring& path, Seen& seen, Allocate&& allocate) {
    const std::uint32_t start = files.Milliseconds();
    for (;;) {
        seen.target.clear();
        SteamFileError error = files.OpenToRead(path, seen.stamp, seen.links, seen.target);
        if (error == SteamFileError::None) {
            if (seen.target.empty()) seen.target = path;
            if (seen.stamp.size > kVdfPatchLimit) {
                files.CloseOpened();
                return SteamFileRead::DoesNotRead;
            }
            const auto size = static_cast<std::size_t>(seen.stamp.size);
            char* const into = allocate(size);
            if (into == nullptr) {
                files.CloseOpened();
                return SteamFileRead::OutOfMemory;
            }
            error = files.ReadOpened(into, size);
            files.CloseOpened();
            if (error == SteamFileError::None) return SteamFileRead::Read;
        }
        if (error == SteamFileError::Missing) return SteamFileRead::Missing;
        if (error != SteamFileError::Held) return SteamFileRead::DoesNotRead;
        if (files.Milliseconds() - start >= kHeldRetryMilliseconds) return SteamFileRead::Held;
        files.Pause(kHeldRetryPause);
    }
}

SteamFileOutcome OutcomeOf(SteamFileRead read) noexcept {
    switch (read) {
        case SteamFileRead::Read:
            break;
        case SteamFileRead::Missing:
            return SteamFileOutcome::Missing;
        case SteamFileRead::Held:
            return SteamFileOutcome::Held;
        case SteamFileRead::OutOfMemory:
            return SteamFileOutcome::OutOfMemory;
        case SteamFileRead::DoesNotRead:
            return SteamFileOutcome::DoesNotRead;
    }
    return SteamFileOutcome::DoesNotRead;
}

// A new temporary file holding bytes; a name already taken (a leftover, a planted link) is
// deleted once and the creation tried again.
SteamFileOutcome WriteTemporary(SteamFileSystem& files, const std::wstring& temporary, std::string_view bytes,
                                std::uint32_t attributes) {
    SteamFileError error = files.CreateNew(temporary, bytes, attributes);
    if (error == SteamFileError::NameTaken) {
        (void)files.Delete(temporary);
        error = files.CreateNew(temporary, bytes, attributes);
        if (error == SteamFileError::NameTaken) return SteamFileOutcome::Held;
    }
    return error == SteamFileError::None ? SteamFileOutcome::Written : SteamFileOutcome::WriteFailed;
}

// Moves the temporary file over target, retried for about a second while target is held.
SteamFileOutcome MoveWithRetries(SteamFileSystem& files, const std::wstring& temporary, const std::wstring& target) {
    const std::uint32_t start = files.Milliseconds();
    for (;;) {
        const SteamFileError error = files.MoveOver(temporary, target);
        if (error == SteamFileError::None) return SteamFileOutcome::Written;
        const bool passing = error == SteamFileError::Held || error == SteamFileError::Denied;
        if (!passing || files.Milliseconds() - start >= kHeldRetryMilliseconds)
            return error == SteamFileError::Held ? SteamFileOutcome::Held : SteamFileOutcome::WriteFailed;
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
void DeleteStaleTemporaries(SteamFileSystem& files, const std::wstring& target) {
    const std::wstring prefix = target + L".sorvella.";
    const std::wstring_view suffix = L".tmp";
    const unsigned long own = files.ProcessId();
    for (const std::wstring& name : files.TemporaryFilesOf(target)) {
        if (name.size() <= prefix.size() + suffix.size()) continue;
        const std::wstring_view view(name);
        if (!EqualsIgnoringAsciiCase(view.substr(0, prefix.size()), prefix)) continue;
        if (!EqualsIgnoringAsciiCase(view.substr(view.size() - suffix.size()), suffix)) continue;
        const std::wstring_view digits = view.substr(prefix.size(), view.size() - prefix.size() - suffix.size());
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
SteamFileOutcome ReplaceCopy(SteamFileSystem& files, const std::wstring& target, const std::wstring& temporary,
                             std::string_view bytes) {
    const SteamFileOutcome written = WriteTemporary(files, temporary, bytes, kSteamFileArchive);
    if (written != SteamFileOutcome::Written) return written;
    const SteamFileOutcome moved = MoveWithRetries(files, temporary, target);
    if (moved != SteamFileOutcome::Written) (void)files.Delete(temporary);
    return moved;
}

// Replaces the file at target with content, if it still has the stamp it was read with (read
// null: if it is still missing).
SteamFileOutcome ReplaceChecked(SteamFileSystem& files, const std::wstring& target, std::string_view content,
                                const SteamFileStamp* read) {
    const std::wstring temporary = SteamFileTemporaryPath(target, files.ProcessId());
    const std::uint32_t attributes = read != nullptr ? read->attributes & kSteamFileKeptAttributes : kSteamFileArchive;
    const SteamFileOutcome written = WriteTemporary(files, temporary, content, attributes);
    if (written != SteamFileOutcome::Written) return written;
    SteamFileStamp now;
    const SteamFileError looked = files.StampOf(target, now);
    const bool unchanged = read != nullptr ? looked == SteamFileError::None && now == *read
                                           : looked == SteamFileError::Missing;
    if (!unchanged) {
        (void)files.Delete(temporary);
        return SteamFileOutcome::ChangedMeanwhile;
    }
    const SteamFileOutcome moved = MoveWithRetries(files, temporary, target);
    if (moved != SteamFileOutcome::Written) {
        (void)files.Delete(temporary);
        return moved;
    }
    DeleteStaleTemporaries(files, target);
    return SteamFileOutcome::Written;
}

enum class Planned { kEdits, kRefused, kOutOfMemory };

// Runs the plan. A build with exceptions (the tests) catches a std::bad_alloc from it; in the
// program, built without them, the plan's own memory stays small.
Planned RunPlan(const SteamFilePlan& plan, std::string_view bytes, std::vector<VdfEdit>& edits) {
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
bool EditsFit(std::string_view text, const std::vector<VdfEdit>& edits) noexcept {
    std::size_t at = 0;
    for (const VdfEdit& edit : edits) {
        if (edit.offset < at || edit.offset > text.size() || edit.length > text.size() - edit.offset) return false;
        at = edit.offset + edit.length;
    }
    return true;
}

bool ApplyEdits(std::string_view text, const std::vector<VdfEdit>& edits, Bytes& content) {
    std::size_t size = text.size();
    for (const VdfEdit& edit : edits) size = size - edit.length + edit.value.size();
    if (!content.Allocate(size)) return false;
    char* out = content.Data();
    std::size_t at = 0;
    for (const VdfEdit& edit : edits) {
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
std::wstring TimeName(const SteamFileLocalTime& t) {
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

// A new file <base>.sorvella.<time>[-N]<ending> holding bytes; empty when none could be made.
std::wstring SaveKeptCopyAs(SteamFileSystem& files, const std::wstring& base, const std::wstring& time,
                            std::string_view bytes, std::wstring_view ending = L".kept") {
    for (int number = 1; number <= kKeptCopyNames; ++number) {
        std::wstring name = base + L".sorvella." + time;
        if (number > 1) name += L"-" + base::DecimalWide(static_cast<unsigned>(number));
        name += ending;
        const SteamFileError error = files.CreateNew(name, bytes, kSteamFileArchive);
        if (error == SteamFileError::None) return name;
        if (error != SteamFileError::NameTaken) break;
    }
    return {};
}

}  // namespace

SteamFileRead ReadSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide, std::string& bytes) {
    std::string().swap(bytes);
    Seen seen;
    const SteamFileRead read = ReadStamped(files, pathWide, seen, [&bytes](std::size_t size) -> char* {
        // The string's own block comes from operator new, which ends the program when memory
        // runs out. A block of the same size is asked of malloc first and given back right
        // away: on the program's one thread, the string's request that follows gets it again.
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
    if (read != SteamFileRead::Read) std::string().swap(bytes);
    return read;
}

namespace {

// A patch; with createMissing a missing file is made from the plan's edits of no bytes (through
// the temporary file and the move, only while it is still missing, and without a backup).
SteamFileOutcome PatchWith(SteamFileSystem& files, const std::wstring& pathWide, const SteamFilePlan& plan,
                           std::wstring_view copySuffix, std::wstring_view backupSuffix, bool createMissing) {
    for (int attempt = 0;; ++attempt) {
        Bytes bytes;
        Seen seen;
        const SteamFileRead read = ReadStamped(files, pathWide, seen, [&bytes](std::size_t size) -> char* {
            return bytes.Allocate(size) ? bytes.Data() : nullptr;
        });
        if (read == SteamFileRead::Missing && createMissing) {
            std::vector<VdfEdit> edits;
            switch (RunPlan(plan, std::string_view(), edits)) {
                case Planned::kRefused:
                    return SteamFileOutcome::DoesNotRead;
                case Planned::kOutOfMemory:
                    return SteamFileOutcome::OutOfMemory;
                case Planned::kEdits:
                    break;
            }
            if (edits.empty()) return SteamFileOutcome::Unchanged;
            if (!EditsFit(std::string_view(), edits)) return SteamFileOutcome::DoesNotRead;
            Bytes content;
            if (!ApplyEdits(std::string_view(), edits, content)) return SteamFileOutcome::OutOfMemory;
            const SteamFileOutcome made = ReplaceChecked(files, pathWide, content.View(), nullptr);
            if (made == SteamFileOutcome::ChangedMeanwhile && attempt == 0) continue;
            return made;
        }
        if (read != SteamFileRead::Read) return OutcomeOf(read);
        // As root under Wine a write succeeds on a read-only file, which Windows refuses: the
        // attribute is looked at here, so the user's choice holds everywhere.
        if ((seen.stamp.attributes & kSteamFileReadOnly) != 0) return SteamFileOutcome::ReadOnly;
        if (seen.links > 1) return SteamFileOutcome::SeveralLinks;
        std::vector<VdfEdit> edits;
        switch (RunPlan(plan, bytes.View(), edits)) {
            case Planned::kRefused:
                return SteamFileOutcome::DoesNotRead;
            case Planned::kOutOfMemory:
                return SteamFileOutcome::OutOfMemory;
            case Planned::kEdits:
                break;
        }
        if (edits.empty()) return SteamFileOutcome::Unchanged;
        if (!EditsFit(bytes.View(), edits)) return SteamFileOutcome::DoesNotRead;
        Bytes content;
        if (!ApplyEdits(bytes.View(), edits, content)) return SteamFileOutcome::OutOfMemory;

        const std::wstring temporary = SteamFileTemporaryPath(seen.target, files.ProcessId());
        // The copy asked for comes first: without it, nothing is written.
        if (!copySuffix.empty() && ReplaceCopy(files, seen.target + std::wstring(copySuffix), temporary,
                                               bytes.View()) != SteamFileOutcome::Written)
            return SteamFileOutcome::WriteFailed;
        const SteamFileOutcome backup =
            ReplaceCopy(files, seen.target + std::wstring(backupSuffix), temporary, bytes.View());
        if (backup != SteamFileOutcome::Written)
            return backup == SteamFileOutcome::Held ? SteamFileOutcome::Held : SteamFileOutcome::WriteFailed;
        const SteamFileOutcome replaced = ReplaceChecked(files, seen.target, content.View(), &seen.stamp);
        if (replaced == SteamFileOutcome::ChangedMeanwhile && attempt == 0) continue;
        return replaced;
    }
}

}  // namespace

SteamFileOutcome PatchSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                    const SteamFilePlan& plan, std::wstring_view copySuffix) {
    return PatchWith(files, pathWide, plan, copySuffix, L".sorvella.bak", /*createMissing=*/false);
}

SteamFileOutcome PatchOwnFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                  const SteamFilePlan& plan, std::wstring_view backupSuffix) {
    return PatchWith(files, pathWide, plan, {}, backupSuffix, /*createMissing=*/true);
}

bool SteamFileHoldsNothing(std::string_view bytes) noexcept {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

SteamFileOutcome RestoreSteamFileWith(SteamFileSystem& files, const std::wstring& pathWide,
                                      const std::string& bytes, std::string_view replacing) {
    for (int attempt = 0;; ++attempt) {
        Bytes current;
        Seen seen;
        const SteamFileRead read = ReadStamped(files, pathWide, seen, [&current](std::size_t size) -> char* {
            return current.Allocate(size) ? current.Data() : nullptr;
        });
        // A file that cannot be read now is left as it is: what it holds is not known.
        if (read != SteamFileRead::Read && read != SteamFileRead::Missing) return OutcomeOf(read);
        const bool missing = read == SteamFileRead::Missing;
        if (missing) {
            seen.target = pathWide;
        } else {
            if ((seen.stamp.attributes & kSteamFileReadOnly) != 0) return SteamFileOutcome::ReadOnly;
            if (seen.links > 1) return SteamFileOutcome::SeveralLinks;
            if (current.View() == bytes) return SteamFileOutcome::Unchanged;
            // Only over what the caller has a copy of, or over nothing.
            if (current.View() != replacing && !SteamFileHoldsNothing(current.View()))
                return SteamFileOutcome::ChangedMeanwhile;
        }
        const SteamFileOutcome replaced = ReplaceChecked(files, seen.target, bytes, missing ? nullptr : &seen.stamp);
        if (replaced == SteamFileOutcome::ChangedMeanwhile && attempt == 0) continue;
        return replaced;
    }
}

std::wstring SaveKeptCopyWith(SteamFileSystem& files, const std::wstring& pathWide, const std::string& bytes) {
    std::wstring target;
    if (!files.FinalPathOf(pathWide, target) || target.empty()) target = pathWide;
    const std::wstring time = TimeName(files.LocalTime());
    std::wstring saved = SaveKeptCopyAs(files, target, time, bytes);
    if (!saved.empty()) return saved;
    const std::wstring folder = files.TemporaryFolder();
    if (folder.empty()) return {};
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    return SaveKeptCopyAs(files, folder + name, time, bytes);
}

std::wstring SaveRemovedCopyWith(SteamFileSystem& files, const std::wstring& pathWide,
                                 const std::string& bytes) {
    std::wstring target;
    if (!files.FinalPathOf(pathWide, target) || target.empty()) target = pathWide;
    // Beside the file only: the undo looks for it there.
    return SaveKeptCopyAs(files, target, TimeName(files.LocalTime()), bytes, L".removed");
}
