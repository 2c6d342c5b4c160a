#include "accounts/AccountFile.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "accounts/BuildAccountList.h"
#include "accounts/VdfRewrite.h"
#include "base/Handles.h"
#include "base/ProgramEnd.h"

std::string ReadWholeFile(const std::wstring& pathWide) {
    base::UniqueKernelHandle file(CreateFileW(pathWide.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0) return {};

    std::string content;
    if (static_cast<unsigned long long>(size.QuadPart) > content.max_size()) base::ReportOutOfMemory();
    content.resize(static_cast<std::size_t>(size.QuadPart));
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

bool LoadAccountsFromDirectory(const std::wstring& steamDirectoryWide, AccountRecords& list,
                               const MessageSink& showMessage) {
    const std::string vdf = ReadWholeFile(steamDirectoryWide + L"\\config\\loginusers.vdf");
    if (ParseAccountText(Utf8ToCp936(RewriteVdfAsJson(vdf)), list)) return true;
    showMessage("失败", "数据解析失败 / 本机无任何可用的账户信息");
    return false;
}
