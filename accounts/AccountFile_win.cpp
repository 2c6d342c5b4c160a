#include "accounts/AccountFile.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "accounts/BuildAccountList.h"
#include "accounts/VdfRewrite.h"
#include "base/Handles.h"
#include "base/ProgramEnd.h"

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

// Appends the front of utf8 to out as code-page-936 text, without the "?" of what the code page
// cannot hold; returns how many bytes it took. Bytes below 0x80 stand for themselves in both
// encodings and are copied. The others go to the system conversion in runs that end before such
// a byte, where every UTF-8 reading starts afresh, so each run converts as it does inside the
// whole text. A run that reaches the end of utf8 may go on in the next piece: unless last, it
// is left untaken.
std::size_t AppendAsCp936(std::string_view utf8, bool last, std::string& out, std::wstring& wide) {
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    const char* p = begin;
    while (p < end) {
        const char* const ascii = p;
        while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
        out.append(ascii, static_cast<std::size_t>(p - ascii));
        if (p == end) break;
        const char* const run = p;
        while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
        if (p == end && !last) return static_cast<std::size_t>(run - begin);
        const int bytes = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(p - run), INT_MAX));
        const int units = MultiByteToWideChar(CP_UTF8, 0, run, bytes, nullptr, 0);
        if (units <= 0) continue;
        wide.resize(static_cast<std::size_t>(units));
        const int convertedUnits = MultiByteToWideChar(CP_UTF8, 0, run, bytes, wide.data(), units);
        if (convertedUnits <= 0) continue;
        const int needed =
            WideCharToMultiByte(kCp936, 0, wide.data(), convertedUnits, nullptr, 0, nullptr, nullptr);
        if (needed <= 0) continue;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(needed));
        const int written = WideCharToMultiByte(kCp936, 0, wide.data(), convertedUnits, out.data() + at,
                                                needed, nullptr, nullptr);
        out.resize(at + static_cast<std::size_t>(std::max(written, 0)));
        out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '?'), out.end());
    }
    return static_cast<std::size_t>(p - begin);
}

}  // namespace

std::string ReadAccountText(const std::wstring& pathWide) {
    unsigned long long fileSize = 0;
    const base::UniqueKernelHandle file = OpenSharedForReading(pathWide, fileSize);
    if (!file) return {};

    // The text comes out a little longer than the file (a colon or comma per line, less the
    // root key; Chinese characters take two bytes instead of three). Room for that, taken at
    // once, spares the copies of a growing buffer; untouched room costs no memory.
    std::string text;
    const unsigned long long room = fileSize + fileSize / 8 + 64;
    if (room > text.max_size()) base::ReportOutOfMemory();
    text.reserve(static_cast<std::size_t>(room));

    // The file goes through a small buffer a piece at a time: read, rewritten, converted. What a
    // step leaves untaken at the end of a piece waits at the front of its buffer for the next.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string raw;
    raw.reserve(kPiece + VdfJsonStream::kHoldBack);
    std::string rewritten;
    std::wstring wide;
    VdfJsonStream rewrite;
    unsigned long long total = 0;
    bool last = false;
    while (!last) {
        const std::size_t held = raw.size();
        const auto wanted = static_cast<DWORD>(std::min<unsigned long long>(kPiece, fileSize - total));
        raw.resize(held + wanted);
        DWORD got = 0;
        if (wanted == 0 || !ReadFile(file.Get(), raw.data() + held, wanted, &got, nullptr)) got = 0;
        raw.resize(held + got);
        total += got;
        // A read that delivers nothing ends the file, as does its size.
        last = got == 0 || total >= fileSize;
        // The conversion stops at the first zero byte; the rewrite makes or takes none.
        if (const void* zero = std::memchr(raw.data() + held, '\0', got)) {
            raw.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - raw.data()));
            last = true;
        }
        raw.erase(0, rewrite.Rewrite(raw, last, rewritten));
        rewritten.erase(0, AppendAsCp936(rewritten, last, text, wide));
    }
    return text;
}

bool LoadAccountsFromDirectory(const std::wstring& steamDirectoryWide, AccountRecords& list,
                               const MessageSink& showMessage) {
    if (ParseAccountText(ReadAccountText(steamDirectoryWide + L"\\config\\loginusers.vdf"), list))
        return true;
    showMessage("失败", "数据解析失败 / 本机无任何可用的账户信息");
    return false;
}
