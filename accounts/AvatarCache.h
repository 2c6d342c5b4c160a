#pragma once
// Steam's own copies of the accounts' avatars: config\avatarcache\<SteamID64>.png in the Steam
// directory, one PNG per account that signed in on this PC. Only a record key of 17 decimal
// digits (IsSteamId64Key) ever becomes part of such a path. Plain C++ but for ListAvatarKeys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A key of 17 decimal digits as a number; false for any other text.
[[nodiscard]] bool SteamId64KeyValue(std::string_view key, std::uint64_t& value) noexcept;

// steamDirectory\config\avatarcache; empty when the directory is.
[[nodiscard]] std::wstring AvatarCacheFolder(std::wstring_view steamDirectoryWide);
// steamDirectory\config\avatarcache\KEY.png for a record's key. Empty when the key is no
// SteamID64 of 17 digits or the directory is empty: no path is made of anything else.
[[nodiscard]] std::wstring AvatarFilePath(std::wstring_view steamDirectoryWide, std::string_view key);

// The key a file name of the cache folder stands for: 17 decimal digits, then ".png" in any
// letter case (file names on Windows ignore it). False for every other name.
[[nodiscard]] bool AvatarKeyOfFileName(std::wstring_view fileNameWide, std::uint64_t& keyValue) noexcept;

// The keys of the avatar files in the Steam directory's cache, sorted, from one listing of the
// folder: plain files of 1 to maxBytes bytes only. Empty when the folder is missing.
[[nodiscard]] std::vector<std::uint64_t> ListAvatarKeys(std::wstring_view steamDirectoryWide,
                                                        std::uint64_t maxBytes);
