#include "accounts/AccountFile.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "accounts/BuildAccountList.h"
#include "accounts/KeyIndex.h"
#include "accounts/VdfRewrite.h"
#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "base/UiText.h"

namespace {

// The file opened for reading and shared for reading and writing (Steam may hold it open), and
// its size. An empty handle when it cannot be opened, its size cannot be read or it is empty.
base::UniqueKernelHandle OpenSharedForReading(const std::wstring& pathWide, unsigned long long& size) {
    base::UniqueKernelHandle file(CreateFileW(pathWide.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length{};
    if (!file || !GetFileSizeEx(file.Get(), &length) || length.QuadPart <= 0) return {};
    size = static_cast<unsigned long long>(length.QuadPart);
    return file;
}

}  // namespace

std::string ReadSharedFile(const std::wstring& pathWide) {
    unsigned long long fileSize = 0;
    const base::UniqueKernelHandle file = OpenSharedForReading(pathWide, fileSize);
    if (!file) return {};

    std::string content;
    if (fileSize > content.max_size()) base::ReportOutOfMemory();
    content.resize(static_cast<std::size_t>(fileSize));
    // Read in pieces a DWORD can count; a read that delivers less than the size ends it.
    std::size_t total = 0;
    while (total < content.size()) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(content.size() - total, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file.Get(), content.data() + total, wanted, &got, nullptr) || got == 0) break;
        total += got;
    }
    content.resize(total);
    return content;
}

namespace {

// Reads the file a piece at a time into one small buffer and rewrites it (VdfJsonStream) into a
// second: take receives each rewritten piece. The file's UTF-8 is kept as it is, up to its first
// zero byte; a byte that is no part of a whole character stays too, and shows as U+FFFD where the
// text reaches the screen. What the rewrite leaves untaken at the end of a piece waits at the
// front of the first buffer for the next. Returns false, taking nothing, when the file cannot be
// opened, its size cannot be read or it is empty.
template <typename Take>
bool ReadRewrittenPieces(const std::wstring& pathWide, unsigned long long& fileSize, Take&& take) {
    const base::UniqueKernelHandle file = OpenSharedForReading(pathWide, fileSize);
    if (!file) return false;

    constexpr std::size_t kPiece = 64 * 1024;
    constexpr std::size_t kRawRoom = kPiece + VdfJsonStream::kHoldBack;
    const std::unique_ptr<char[]> raw(new char[kRawRoom]);
    const std::unique_ptr<char[]> rewritten(new char[VdfJsonStream::RoomFor(kRawRoom)]);
    std::size_t rawHeld = 0;
    VdfJsonStream rewrite;
    unsigned long long total = 0;
    bool last = false;
    while (!last) {
        const auto wanted = static_cast<DWORD>(std::min<unsigned long long>(kPiece, fileSize - total));
        DWORD got = 0;
        if (wanted == 0 || !ReadFile(file.Get(), raw.get() + rawHeld, wanted, &got, nullptr)) got = 0;
        total += got;
        // A read that delivers nothing ends the file, as does its size.
        last = got == 0 || total >= fileSize;
        std::size_t rawSize = rawHeld + got;
        // The text ends at the first zero byte; the rewrite makes or takes none.
        if (const void* zero = std::memchr(raw.get() + rawHeld, '\0', got)) {
            rawSize = static_cast<std::size_t>(static_cast<const char*>(zero) - raw.get());
            last = true;
        }
        std::size_t written = 0;
        const std::size_t rawTaken =
            rewrite.Rewrite(std::string_view(raw.get(), rawSize), last, rewritten.get(), written);
        rawHeld = rawSize - rawTaken;
        std::memmove(raw.get(), raw.get() + rawTaken, rawHeld);
        take(std::string_view(rewritten.get(), written));
    }
    return true;
}

}  // namespace

std::string ReadAccountText(const std::wstring& pathWide) {
    std::string text;
    unsigned long long fileSize = 0;
    bool first = true;
    (void)ReadRewrittenPieces(pathWide, fileSize, [&](std::string_view piece) {
        // The text comes out a little longer than the file (a colon or comma per line, less the
        // root key). Room for that, taken at once, spares the copies of a growing buffer;
        // untouched room costs no memory.
        if (first) {
            first = false;
            const unsigned long long room = fileSize + fileSize / 8 + 64;
            if (room > text.max_size()) base::ReportOutOfMemory();
            text.reserve(static_cast<std::size_t>(room));
        }
        text.append(piece);
    });
    return text;
}

namespace {

// The hash key for finding equal account keys: from clocks, identities and addresses that the
// file's author cannot know, mixed through SipHash.
HashKey DrawHashKey() noexcept {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t parts[] = {
        static_cast<std::uint64_t>(counter.QuadPart),
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime,
        (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId(),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&counter)),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&DrawHashKey)),
        GetTickCount64(),
    };
    const std::string_view bytes(reinterpret_cast<const char*>(parts), sizeof parts);
    const HashKey mixer{0x6b65792066726f6dULL, static_cast<std::uint64_t>(counter.QuadPart)};
    return HashKey{SipHash13(mixer, bytes), SipHash13(HashKey{mixer.k1, mixer.k0}, bytes)};
}

// The file's text parsed as it is read, a piece at a time: no copy of the whole text is made,
// only the account texts are kept. A file that cannot be opened or is empty gives no records.
bool LoadAccountFile(const std::wstring& pathWide, AccountRecords& list) {
    std::unique_ptr<AccountTextParser> parser;
    unsigned long long fileSize = 0;
    const bool opened = ReadRewrittenPieces(pathWide, fileSize, [&](std::string_view piece) {
        if (!parser) {
            // The kept texts never take more than the text, and the text never more than the
            // file and a third (a colon or comma takes the place of at least two tabs or a line
            // feed and a tab). The records' offsets into the texts are 32 bits.
            const unsigned long long capacity = fileSize + fileSize / 3 + 64;
            if (capacity > 0xFFFFFFFFull || capacity > static_cast<std::size_t>(-1) / 2)
                base::ReportOutOfMemory();
            parser = std::make_unique<AccountTextParser>(static_cast<std::size_t>(capacity), DrawHashKey());
        }
        parser->Feed(piece);
    });
    if (!opened || !parser) return true;
    return parser->Finish(list);
}

}  // namespace

bool LoadAccountsFromDirectory(const std::wstring& steamDirectoryWide, AccountRecords& list,
                               const MessageSink& showMessage) {
    if (LoadAccountFile(steamDirectoryWide + L"\\config\\loginusers.vdf", list)) return true;
    showMessage(base::Say(base::UiText::kFailedTitle), base::Say(base::UiText::kAccountFileUnread));
    return false;
}
