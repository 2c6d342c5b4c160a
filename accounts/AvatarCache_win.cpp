/*
 * Lists the avatar cache folder in one pass of FindFirstFileExW and FindNextFileW. It keeps the
 * keys of names that AvatarKeyOfFileName accepts, then returns them sorted with each key once.
 */
#include <windows.h>

#include <algorithm>

#include "accounts/AvatarCache.h"
#include "base/Handles.h"

std::vector<std::uint64_t> ListAvatarKeys(std::wstring_view steamDirectoryWide, std::uint64_t maxBytes) {
    std::vector<std::uint64_t> keys;
    std::wstring pattern = AvatarCacheFolder(steamDirectoryWide);
    if (pattern.empty()) return keys;
    pattern += L"\\*";
    WIN32_FIND_DATAW found{};
    const base::UniqueFindHandle search(
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!search) return keys;
    do {
        std::uint64_t key = 0;
        // The size is assembled from its high and low 32-bit halves.
        const std::uint64_t size = static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        // Only files within the size limit count: not folders or devices named like avatars.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 && size > 0 &&
            size <= maxBytes && AvatarKeyOfFileName(found.cFileName, key))
            keys.push_back(key);
    } while (FindNextFileW(search.Get(), &found));
    std::sort(keys.begin(), keys.end());
    // unique drops adjacent repeats, which the sort has brought together.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}
