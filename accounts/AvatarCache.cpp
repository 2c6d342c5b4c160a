/*
 * Builds and reads paths in Steam's avatar cache folder. A path is made from a key only when
 * IsSteamId64Key accepts it, and each digit is widened to a wide character one by one.
 */
#include "accounts/AvatarCache.h"

#include "accounts/SteamId.h"

namespace {

constexpr std::wstring_view kCacheFolder = L"\\config\\avatarcache";
constexpr std::size_t kKeyDigits = 17;

}  // namespace

bool SteamId64KeyValue(std::string_view key, std::uint64_t& value) noexcept {
    if (!IsSteamId64Key(key)) return false;
    value = 0;
    // Seventeen digits stay below 10^17, far under 2^64, so the sum cannot overflow.
    for (const char c : key) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
}

std::wstring AvatarCacheFolder(std::wstring_view steamDirectoryWide) {
    std::wstring path(steamDirectoryWide);
    // SteamPath as the client writes it may end in a separator, forward or back.
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.empty()) return path;
    path += kCacheFolder;
    return path;
}

std::wstring AvatarFilePath(std::wstring_view steamDirectoryWide, std::string_view key) {
    if (!IsSteamId64Key(key)) return {};
    std::wstring path = AvatarCacheFolder(steamDirectoryWide);
    if (path.empty()) return path;
    path += L'\\';
    for (const char digit : key) path += static_cast<wchar_t>(digit);
    path += L".png";
    return path;
}

bool AvatarKeyOfFileName(std::wstring_view fileNameWide, std::uint64_t& keyValue) noexcept {
    // Only a name of 21 characters, 17 digits followed by a 4-character extension, can match. For
    // example, "12345678901234567.PNG" passes once its extension is lower-cased.
    if (fileNameWide.size() != kKeyDigits + 4) return false;
    const std::wstring_view extension = fileNameWide.substr(kKeyDigits);
    const wchar_t lower[] = {L'.', L'p', L'n', L'g'};
    for (std::size_t i = 0; i < 4; ++i) {
        wchar_t c = extension[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != lower[i]) return false;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < kKeyDigits; ++i) {
        const wchar_t c = fileNameWide[i];
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    keyValue = value;
    return true;
}
