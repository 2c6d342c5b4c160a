#include "accounts/AccountFile.h"

#include <windows.h>

#include <algorithm>
#include <climits>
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

std::string ReadWholeFile(const std::wstring& pathWide) {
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

std::wstring Utf8ToWide(std::string_view utf8) {
    const int bytes = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    const int written = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, wide.data(), units);
    wide.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return wide;
}

// Code page 936 named explicitly: the window keeps every text in it, so a persona name shows
// the same on a system whose ANSI code page is another one.
constexpr UINT kCp936 = 936;

std::string WideToCp936(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int units = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(kCp936, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    const int written =
        WideCharToMultiByte(kCp936, 0, wide.data(), units, text.data(), bytes, nullptr, nullptr);
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

}  // namespace

std::string Utf8ToCp936(std::string_view utf8) {
    return WideToCp936(Utf8ToWide(utf8.substr(0, utf8.find('\0'))));
}

namespace {

// The first byte of 0x80 or above in [p, end), or end; eight bytes at a time.
const char* FindByteAbove7F(const char* p, const char* end) noexcept {
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    return p;
}

// How many bytes at the end of utf8 begin a sequence that its next bytes would complete: the
// lead byte (0xC0 or above) and the continuation bytes (0x80 to 0xBF) behind it, at most 3. A
// decoder reads neither a byte below 0x80 nor a lead byte as part of the sequence before it, so
// the text can be cut anywhere else and each part converts as it does inside the whole.
std::size_t IncompleteSequenceAtEnd(std::string_view utf8) noexcept {
    for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if (byte < 0x80) return 0;
        if (byte < 0xC0) continue;
        const std::size_t length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        return length > back ? back : 0;
    }
    return 0;
}

// Appends run, bytes of 0x80 and above that a byte below 0x80 or the end of a sequence bounds, as
// code-page-936 text, without the "?" of what the code page cannot hold.
void AppendRunAsCp936(std::string_view run, std::string& out, std::wstring& wide) {
    const int bytes = static_cast<int>(run.size());
    // A UTF-8 byte gives at most one UTF-16 unit, a unit at most two bytes of code page 936.
    if (wide.size() < run.size()) wide.resize(run.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, run.data(), bytes, wide.data(), bytes);
    if (units <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + 2 * static_cast<std::size_t>(units));
    const int written =
        WideCharToMultiByte(kCp936, 0, wide.data(), units, out.data() + at, 2 * units, nullptr, nullptr);
    out.resize(at + static_cast<std::size_t>(std::max(written, 0)));
    if (std::memchr(out.data() + at, '?', out.size() - at) != nullptr)
        out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '?'), out.end());
}

// Appends the front of utf8 to out as code-page-936 text, without the "?" of what the code page
// cannot hold; returns how many bytes it took. Bytes below 0x80 stand for themselves in both
// encodings and are copied. The others go to the system conversion in runs that end before such
// a byte, where every UTF-8 reading starts afresh, so each run converts as it does inside the
// whole text. Unless last, the sequence that utf8 ends inside of (at most 3 bytes) is left
// untaken: the next piece completes it.
std::size_t AppendAsCp936(std::string_view utf8, bool last, std::string& out, std::wstring& wide) {
    const std::size_t taken = last ? utf8.size() : utf8.size() - IncompleteSequenceAtEnd(utf8);
    const char* p = utf8.data();
    const char* const end = p + taken;
    while (p < end) {
        const char* const ascii = p;
        p = FindByteAbove7F(p, end);
        out.append(ascii, static_cast<std::size_t>(p - ascii));
        if (p == end) break;
        const char* const run = p;
        while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
        AppendRunAsCp936(std::string_view(run, static_cast<std::size_t>(p - run)), out, wide);
    }
    return taken;
}

// Reads the file a piece at a time into one small buffer, rewrites it (VdfJsonStream) into a
// second and converts it (AppendAsCp936) into a third: take receives each converted piece. What a
// step leaves untaken at the end of a piece waits at the front of its buffer for the next. Returns false,
// taking nothing, when the file cannot be opened, its size cannot be read or it is empty.
template <typename Take>
bool ReadConvertedPieces(const std::wstring& pathWide, unsigned long long& fileSize, Take&& take) {
    const base::UniqueKernelHandle file = OpenSharedForReading(pathWide, fileSize);
    if (!file) return false;

    constexpr std::size_t kPiece = 64 * 1024;
    constexpr std::size_t kRawRoom = kPiece + VdfJsonStream::kHoldBack;
    // What the conversion leaves untaken (at most 3 bytes) waits at the front of rewritten.
    constexpr std::size_t kRewrittenRoom = 3 + VdfJsonStream::RoomFor(kRawRoom);
    const std::unique_ptr<char[]> raw(new char[kRawRoom]);
    const std::unique_ptr<char[]> rewritten(new char[kRewrittenRoom]);
    std::size_t rawHeld = 0;
    std::size_t rewrittenHeld = 0;
    std::string converted;
    std::wstring wide;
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
        // The conversion stops at the first zero byte; the rewrite makes or takes none.
        if (const void* zero = std::memchr(raw.get() + rawHeld, '\0', got)) {
            rawSize = static_cast<std::size_t>(static_cast<const char*>(zero) - raw.get());
            last = true;
        }
        std::size_t written = 0;
        const std::size_t rawTaken = rewrite.Rewrite(std::string_view(raw.get(), rawSize), last,
                                                     rewritten.get() + rewrittenHeld, written);
        rawHeld = rawSize - rawTaken;
        std::memmove(raw.get(), raw.get() + rawTaken, rawHeld);
        const std::size_t rewrittenSize = rewrittenHeld + written;
        converted.clear();
        const std::size_t convertedTaken =
            AppendAsCp936(std::string_view(rewritten.get(), rewrittenSize), last, converted, wide);
        rewrittenHeld = rewrittenSize - convertedTaken;
        std::memmove(rewritten.get(), rewritten.get() + convertedTaken, rewrittenHeld);
        take(std::string_view(converted));
    }
    return true;
}

}  // namespace

std::string ReadAccountText(const std::wstring& pathWide) {
    std::string text;
    unsigned long long fileSize = 0;
    bool first = true;
    (void)ReadConvertedPieces(pathWide, fileSize, [&](std::string_view piece) {
        // The text comes out a little longer than the file (a colon or comma per line, less the
        // root key; Chinese characters take two bytes instead of three). Room for that, taken
        // at once, spares the copies of a growing buffer; untouched room costs no memory.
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
    const bool opened = ReadConvertedPieces(pathWide, fileSize, [&](std::string_view piece) {
        if (!parser) {
            // The kept texts never take more than the text, and the text never more than the
            // file and a third (a colon or comma takes the place of at least two tabs or a line
            // feed and a tab; the conversion never lengthens). The records' offsets into the
            // texts are 32 bits.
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
