#include "accounts/KeyIndex.h"

namespace {

std::uint64_t RotateLeft(std::uint64_t x, int bits) noexcept { return (x << bits) | (x >> (64 - bits)); }

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void Round() noexcept {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }
};

// Up to eight bytes as a little-endian number, whatever the machine's byte order.
std::uint64_t LoadLittleEndian(const char* p, std::size_t n) noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = n; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

// SipHash with c rounds per eight bytes and d rounds at the end.
template <int c, int d>
std::uint64_t SipHash(const HashKey& key, std::string_view text) noexcept {
    SipState s{0x736f6d6570736575ULL ^ key.k0, 0x646f72616e646f6dULL ^ key.k1, 0x6c7967656e657261ULL ^ key.k0,
               0x7465646279746573ULL ^ key.k1};
    const char* p = text.data();
    const std::size_t whole = text.size() / 8 * 8;
    // The last word holds the bytes that make no whole word and, on top, the length.
    for (std::size_t i = 0; i <= whole; i += 8) {
        const std::uint64_t m = i < whole ? LoadLittleEndian(p + i, 8)
                                          : (static_cast<std::uint64_t>(text.size()) << 56) |
                                                LoadLittleEndian(p + whole, text.size() - whole);
        s.v3 ^= m;
        for (int round = 0; round < c; ++round) s.Round();
        s.v0 ^= m;
    }
    s.v2 ^= 0xFF;
    for (int round = 0; round < d; ++round) s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

std::uint64_t SipHash13(const HashKey& key, std::string_view text) noexcept {
    return SipHash<1, 3>(key, text);
}
std::uint64_t SipHash24(const HashKey& key, std::string_view text) noexcept {
    return SipHash<2, 4>(key, text);
}

void KeyIndex::Build(std::size_t count, TextAt textAt, const void* context, HashKey key,
                     std::vector<std::uint32_t>* first) {
    count_ = count;
    textAt_ = textAt;
    context_ = context;
    key_ = key;
    std::size_t slots = 4;
    while (slots < count * 2) slots *= 2;
    // A text further than kMaxProbe from its slot is as likely as kMaxProbe hashes in a row
    // landing on taken slots: it does not happen by chance. Each retry draws a new key from the
    // old one; every second one doubles the table as well. The last try takes any distance, so
    // that the index is built whatever happens.
    constexpr int kTries = 8;
    for (int attempt = 1; !Fill(slots, first, attempt < kTries ? kMaxProbe : slots); ++attempt) {
        key_ = HashKey{SipHash13(key_, "retry k0"), SipHash13(key_, "retry k1")};
        if (attempt % 2 == 0) slots *= 2;
    }
}

bool KeyIndex::Fill(std::size_t slots, std::vector<std::uint32_t>* first, std::size_t maxProbe) {
    maxProbe_ = maxProbe;
    slots_.assign(slots, 0);
    if (first != nullptr) first->assign(count_, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t position = 0; position < count_; ++position) {
        const std::string_view text = textAt_(context_, position);
        std::size_t slot = static_cast<std::size_t>(SipHash13(key_, text)) & mask;
        for (std::size_t probe = 0;; ++probe, slot = (slot + 1) & mask) {
            if (probe == maxProbe) return false;
            const std::uint32_t held = slots_[slot];
            if (held == 0) {
                slots_[slot] = static_cast<std::uint32_t>(position + 1);
                if (first != nullptr) (*first)[position] = static_cast<std::uint32_t>(position);
                break;
            }
            if (textAt_(context_, held - 1) == text) {  // the first of equal texts stays
                if (first != nullptr) (*first)[position] = held - 1;
                break;
            }
        }
    }
    return true;
}

std::size_t KeyIndex::Find(std::string_view text) const noexcept {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(SipHash13(key_, text)) & mask;
    for (std::size_t probe = 0; probe < maxProbe_; ++probe, slot = (slot + 1) & mask) {
        const std::uint32_t held = slots_[slot];
        if (held == 0) return kNone;
        if (textAt_(context_, held - 1) == text) return held - 1;
    }
    return kNone;
}
