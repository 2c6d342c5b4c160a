// The record's key as a SteamID64.
#include "accounts/SteamId.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "accounts/BuildAccountList.h"

// Each key goes through both functions. IsSteamId64Key accepts exactly seventeen digits.
// AccountIdOfKey also needs the value at or above 76561197960265728 and gives the difference, e.g.
// 76561198000000777 − 76561197960265728 = 39735049.
TEST(SteamId, OnlySeventeenDigitsAtOrAboveTheBaseGiveAnAccountId) {
    const struct {
        const char* key;
        bool isKey;
        bool hasAccountId;
        std::uint64_t accountId;
    } cases[] = {
        {"76561198000000777", true, true, 39735049},
        {"76561197960265728", true, true, 0},
        {"76561197960265727", true, false, 0},  // below the base
        {"00000000000000001", true, false, 0},
        {"99999999999999999", true, true, 99999999999999999ULL - 76561197960265728ULL},
        {"7656119800000077", false, false, 0},    // 16 digits
        {"765611980000007770", false, false, 0},  // 18 digits
        {"7656119800000077a", false, false, 0},
        {"..\\..\\evil.png000", false, false, 0},
        {"", false, false, 0},
    };
    for (const auto& c : cases) {
        // The sentinel 12345 is compared only when an id is expected, so a failing call may leave
        // it as it is.
        std::uint64_t id = 12345;
        EXPECT_EQ(IsSteamId64Key(c.key), c.isKey) << c.key;
        EXPECT_EQ(AccountIdOfKey(c.key, id), c.hasAccountId) << c.key;
        if (c.hasAccountId) {
            EXPECT_EQ(id, c.accountId) << c.key;
        }
    }
}

// Records are numbered from 1 in text order. A key that is no SteamID64, such as "x", is still
// kept verbatim.
TEST(SteamId, EachRecordKeepsItsKey) {
    AccountRecords list;
    ASSERT_TRUE(ParseAccountText(
        "{\"76561198000000777\":{\"AccountName\":\"a\"},\"x\":{\"AccountName\":\"b\"}}", list));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(1).SteamId, "76561198000000777");
    EXPECT_EQ(list.At(2).SteamId, "x");
}
