#pragma once
// Finding, among many texts, the first one equal to a given text, in time that no choice of texts
// can stretch. Plain C++: no Windows calls.
//
// The table is indexed by SipHash-1-3 under a 128-bit key the caller draws at random: the texts
// come from a file anyone can write, and without the key nobody can pick texts whose hashes
// collide. Probing is linear in a table at most half full, and no text is ever more than
// kMaxProbe slots from its own: a table that would put one further is built again under another
// key (and every second time twice as large), so every look-up compares with at most kMaxProbe
// texts. (Only after eight such tries, which chance does not bring, is any distance taken.)
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct HashKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// SipHash-1-3 of text under key, the index's hash; SipHash-2-4, the same function with more
// rounds, for checking it against the published values.
[[nodiscard]] std::uint64_t SipHash13(const HashKey& key, std::string_view text) noexcept;
[[nodiscard]] std::uint64_t SipHash24(const HashKey& key, std::string_view text) noexcept;

class KeyIndex {
public:
    static constexpr std::size_t kMaxProbe = 64;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Texts by position, from 0 to the count given to Build; each must stay readable while the
    // index is used.
    using TextAt = std::string_view (*)(const void* context, std::size_t position);

    // Indexes count texts. Where several are equal, the first of them is the one found. first,
    // when not null, receives for every position the position of the first text equal to it
    // (its own position for a text seen for the first time).
    void Build(std::size_t count, TextAt textAt, const void* context, HashKey key,
               std::vector<std::uint32_t>* first = nullptr);
    // The position of the first text equal to text, or kNone.
    [[nodiscard]] std::size_t Find(std::string_view text) const noexcept;

private:
    // Tries to fill a table of the given size; false when some text would land maxProbe or more
    // slots from its own.
    bool Fill(std::size_t slots, std::vector<std::uint32_t>* first, std::size_t maxProbe);

    std::size_t count_ = 0;
    TextAt textAt_ = nullptr;
    const void* context_ = nullptr;
    HashKey key_;
    std::size_t maxProbe_ = kMaxProbe;
    std::vector<std::uint32_t> slots_;  // a position plus one, or 0
};
