#pragma once
// Generated loginusers.vdf files: the benchmark's usual accounts, and hostile files made to slow
// a reader down, each padded to a size asked for. Used by the benchmark (bench/make_vdf.cpp
// writes them) and by the loader's tests, which make small ones. Plain C++; deterministic.
//
//   Normal        the usual fields, persona names mixed ASCII and Chinese, the last account
//                 signed in last (preselected)
//   LongRun       one run of Chinese characters, without a single ASCII byte, in a field the
//                 window does not show (WantsOfflineMode) of an account that is not preselected
//   CollidingKeys keys that collide under the index the reader used before (std::hash of the
//                 key, libstdc++ x86_64, linear probing in a table of twice the keys): every key
//                 falls into one run of slots, 1/1024 of the table; listed in no order
//   SharedName    every account with the same AccountName
//   DeepNesting   each account with a field nested as deep as the reader allows (an array
//                 nesting at kMaxDepth, root object and account block included), or one deeper
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace accountfiles {

// std::hash<std::string_view> of libstdc++ where size_t has 64 bits: std::_Hash_bytes (a
// MurmurHash2 variant) with the library's seed 0xc70f6907, computed here on any machine.
inline std::uint64_t OldKeyHash(std::string_view key) noexcept {
    constexpr std::uint64_t mul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
    const char* const buf = key.data();
    const std::size_t len = key.size();
    const std::size_t aligned = len & ~std::size_t{7};
    std::uint64_t hash = 0xc70f6907ULL ^ (len * mul);
    for (std::size_t i = 0; i < aligned; i += 8) {
        std::uint64_t data = 0;
        for (int b = 7; b >= 0; --b) data = (data << 8) | static_cast<unsigned char>(buf[i + b]);
        hash ^= shiftMix(data * mul) * mul;
        hash *= mul;
    }
    if ((len & 7) != 0) {
        std::uint64_t data = 0;
        for (std::size_t b = len & 7; b-- > 0;)
            data = (data << 8) | static_cast<unsigned char>(buf[aligned + b]);
        hash ^= data;
        hash *= mul;
    }
    hash = shiftMix(hash) * mul;
    return shiftMix(hash);
}

// The old index's table for count keys: the smallest power of two of at least 4 and 2 × count.
inline std::uint64_t OldIndexSlots(std::size_t count) noexcept {
    std::uint64_t slots = 4;
    while (slots < count * 2) slots *= 2;
    return slots;
}

struct Account {
    std::string key;
    std::string accountName;
    std::string personaName;
    bool mostRecent = false;
    std::string timestamp;
    std::string wantsOfflineMode = "0";
    std::string nest;  // a last field "Nest" with this raw value, when not empty
};

inline void AppendAccount(std::string& vdf, const Account& a) {
    vdf += "\t\"" + a.key + "\"\n\t{\n";
    vdf += "\t\t\"AccountName\"\t\t\"" + a.accountName + "\"\n";
    vdf += "\t\t\"PersonaName\"\t\t\"" + a.personaName + "\"\n";
    vdf += "\t\t\"RememberPassword\"\t\t\"1\"\n";
    vdf += "\t\t\"WantsOfflineMode\"\t\t\"" + a.wantsOfflineMode + "\"\n";
    vdf += "\t\t\"SkipOfflineModeWarning\"\t\t\"0\"\n";
    vdf += "\t\t\"AllowAutoLogin\"\t\t\"1\"\n";
    vdf += std::string("\t\t\"MostRecent\"\t\t\"") + (a.mostRecent ? "1" : "0") + "\"\n";
    vdf += "\t\t\"Timestamp\"\t\t\"" + a.timestamp + "\"\n";
    // The rewrite puts a colon behind a name that two tabs follow, and a comma only behind a
    // quote or a brace: a value that ends in a bracket must be the block's last.
    if (!a.nest.empty()) vdf += "\t\t\"Nest\"\t\t" + a.nest + "\n";
    vdf += "\t}\n";
}

// Account i of the usual file.
inline Account NormalAccount(std::size_t i, std::size_t count) {
    Account a;
    const std::string n = std::to_string(i);
    a.key = std::to_string(76561198000000000ULL + i);
    a.accountName = "player_" + n;
    a.personaName = (i % 3 == 0 ? std::string(u8"玩家") : std::string("Player ")) + n;
    a.mostRecent = i + 1 == count;
    a.timestamp = std::to_string(1600000000 + i);
    return a;
}

inline std::string FileOf(const std::vector<Account>& accounts) {
    std::string vdf = "\"users\"\n{\n";
    for (const Account& a : accounts) AppendAccount(vdf, a);
    vdf += "}\n";
    return vdf;
}

// Blanks behind the first account's WantsOfflineMode value, a field the window does not show,
// until the file has size bytes (a larger file stays as it is).
inline void PadTo(std::string& vdf, std::size_t size) {
    if (vdf.size() >= size) return;
    const std::string_view field = "\"WantsOfflineMode\"\t\t\"";
    const std::size_t at = vdf.find(field);
    if (at == std::string::npos) return;
    const std::size_t close = vdf.find('"', at + field.size());
    vdf.insert(close, size - vdf.size(), ' ');
}

inline std::vector<Account> NormalAccounts(std::size_t count) {
    std::vector<Account> accounts;
    accounts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) accounts.push_back(NormalAccount(i, count));
    return accounts;
}

inline std::string Normal(std::size_t count) { return FileOf(NormalAccounts(count)); }

// Chinese characters (U+4E00 on), three UTF-8 bytes each, for bytes bytes
// (rounded down to whole characters).
inline std::string ChineseRun(std::size_t bytes) {
    std::string run;
    run.reserve(bytes);
    for (std::uint32_t c = 0; run.size() + 3 <= bytes; ++c) {
        const std::uint32_t code = 0x4E00 + c % 0x51A0;
        run += static_cast<char>(0xE0 | (code >> 12));
        run += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        run += static_cast<char>(0x80 | (code & 0x3F));
    }
    return run;
}

// count usual accounts; the second one's WantsOfflineMode is one run of Chinese characters that
// brings the file to size bytes.
inline std::string LongRun(std::size_t count, std::size_t size) {
    std::vector<Account> accounts = NormalAccounts(count);
    const std::size_t base = FileOf(accounts).size() - 1;  // the "0" gives way
    accounts[1].wantsOfflineMode = ChineseRun(size > base ? size - base : 0);
    std::string vdf = FileOf(accounts);
    // Up to two bytes short of whole characters: a blank in the first account's field.
    PadTo(vdf, size);
    return vdf;
}

// count keys of 17 digits whose old hashes all fall into one run of OldIndexSlots(count) / 1024
// slots (at least one), in an order of their own; the rest as in the usual file. The search
// tries about 1024 keys for each it keeps.
inline std::vector<std::string> CollidingKeys(std::size_t count) {
    const std::uint64_t slots = OldIndexSlots(count);
    const std::uint64_t window = std::max<std::uint64_t>(1, slots / 1024);
    std::vector<std::string> keys;
    keys.reserve(count);
    char key[18] = "76561198000000000";
    while (keys.size() < count) {
        if ((OldKeyHash(std::string_view(key, 17)) & (slots - 1)) < window) keys.emplace_back(key, 17);
        // The next number, counted up in its digits.
        for (int i = 16; i >= 0 && ++key[i] > '9'; --i) key[i] = '0';
    }
    // Found in ascending order; a fixed shuffle takes that order away, so that a reader cannot
    // tell them apart by order alone.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = keys.size(); i > 1; --i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(keys[i - 1], keys[static_cast<std::size_t>((state >> 33) % i)]);
    }
    return keys;
}

inline std::string CollidingKeysFile(std::size_t count, std::size_t size) {
    std::vector<Account> accounts = NormalAccounts(count);
    const std::vector<std::string> keys = CollidingKeys(count);
    for (std::size_t i = 0; i < count; ++i) accounts[i].key = keys[i];
    std::string vdf = FileOf(accounts);
    PadTo(vdf, size);
    return vdf;
}

inline std::string SharedName(std::size_t count, std::size_t size) {
    std::vector<Account> accounts = NormalAccounts(count);
    for (Account& a : accounts) a.accountName = "player";
    std::string vdf = FileOf(accounts);
    PadTo(vdf, size);
    return vdf;
}

// An array nesting `arrays` deep: with the root object and the account's block around it, the
// reader holds arrays + 2 containers open.
inline std::string NestedArrays(std::size_t arrays) {
    return std::string(arrays, '[') + std::string(arrays, ']');
}

// Usual accounts, each with a last field nested arrays deep, as many as size bytes hold (at
// least one), padded to size.
inline std::string DeepNesting(std::size_t arrays, std::size_t size) {
    std::vector<Account> accounts;
    std::string vdf = "\"users\"\n{\n";
    const std::string nest = NestedArrays(arrays);
    for (std::size_t i = 0;; ++i) {
        Account a = NormalAccount(i, 0);
        a.nest = nest;
        std::string block;
        AppendAccount(block, a);
        if (i > 0 && vdf.size() + block.size() + 2 > size) break;
        accounts.push_back(std::move(a));
        vdf += block;
    }
    accounts.back().mostRecent = true;
    vdf = FileOf(accounts);
    PadTo(vdf, size);
    return vdf;
}

}  // namespace accountfiles
