#pragma once
// The SteamID64 that keys each record of loginusers.vdf. Plain C++.
#include <cstdint>
#include <string_view>

// The SteamID64 of account id 0 in the public universe; a personal account's id is its SteamID64
// less this.
inline constexpr std::uint64_t kSteamId64Base = 76561197960265728ULL;

// Whether a record's key is 17 decimal digits, the form of every SteamID64 Steam writes. Only
// such a key names a file (an avatar, a user's folder): nothing else ever reaches a path.
[[nodiscard]] constexpr bool IsSteamId64Key(std::string_view key) noexcept {
    if (key.size() != 17) return false;
    for (const char c : key)
        if (c < '0' || c > '9') return false;
    return true;
}

// The account id a key stands for (the key less kSteamId64Base), or false when the key is not a
// SteamID64 of 17 digits at or above the base.
[[nodiscard]] constexpr bool AccountIdOfKey(std::string_view key, std::uint64_t& accountId) noexcept {
    if (!IsSteamId64Key(key)) return false;
    std::uint64_t value = 0;
    for (const char c : key) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value < kSteamId64Base) return false;
    accountId = value - kSteamId64Base;
    return true;
}
