// Timestamps of loginusers.vdf as local dates. The test program runs twice, at
// TZ=Asia/Shanghai and at TZ=UTC; the expectations follow the zone Windows reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "app/DateText.h"
#include "app/DateTextSteps.h"
#include "base/UiText.h"

namespace {

// Each full-width form maps to its ASCII counterpart, and the ideographic space becomes a plain
// blank, while characters without a half-width form pass through unchanged.
TEST(DateTextSteps, FullWidthBecomesHalfWidth) {
    EXPECT_EQ(FullWidthToHalfWidth("１７０ａＺ－＋"), "170aZ-+");
    EXPECT_EQ(FullWidthToHalfWidth("　1"), " 1");
    EXPECT_EQ(FullWidthToHalfWidth("年1月"), "年1月");
    EXPECT_EQ(FullWidthToHalfWidth(""), "");
    EXPECT_EQ(FullWidthToHalfWidth("～！＿｀"), "~!_`");
    // Cut characters and stray bytes stay as they are.
    EXPECT_EQ(FullWidthToHalfWidth("\xEF\xBC"), "\xEF\xBC");
    EXPECT_EQ(FullWidthToHalfWidth("\xA3\xB1"), "\xA3\xB1");
}

// The expectations follow strtoll. Leading blanks and one sign are skipped, and reading stops at
// the first non-digit. Text with no digits reads as 0. Values beyond the int64 range saturate at
// kMax or kMin instead of wrapping.
TEST(DateTextSteps, ReadDecimalLikeStrtoll) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"1700000000", 1700000000},
        {" \t\n+42x7", 42},
        {"-17", -17},
        {"--1", 0},
        {"1 2", 1},
        {"0017", 17},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-99999999999999999999999", kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

// Anything below 10 counts as one digit, negatives included, so -1700000000 gives 1.
TEST(DateTextSteps, DigitCountInDoublePrecision) {
    const struct {
        std::int64_t value;
        int digits;
    } cases[] = {
        {0, 1},  {7, 1},           {-1700000000, 1},    {10, 2},
        {99, 2}, {1700000000, 10}, {1700000000000, 13}, {std::numeric_limits<std::int64_t>::max(), 19},
    };
    for (const auto& c : cases) EXPECT_EQ(DigitCount(c.value), c.digits) << c.value;
}

// The timestamp is brought to ten digits of seconds, then turned into 100-ns ticks. 1 becomes 10^9
// s (10^16 ticks), and 1700000000000 becomes 1700000000. Negative input and overflowing input both
// give the int64 minimum.
TEST(DateTextSteps, ScaledToFileTime) {
    constexpr std::int64_t k1970 = 116444736000000000;
    EXPECT_EQ(TimestampToFileTime(0), k1970 + 0);
    EXPECT_EQ(TimestampToFileTime(1700000000), k1970 + 17000000000000000);
    EXPECT_EQ(TimestampToFileTime(1700000000000), k1970 + 17000000000000000);
    EXPECT_EQ(TimestampToFileTime(1), k1970 + 10000000000000000);
    EXPECT_EQ(TimestampToFileTime(-1700000000), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TimestampToFileTime(std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::min());
}

enum class Zone { kShanghai, kUtc, kOther };

// The zone the program itself sees, which the TZ variable of each run sets.
Zone CurrentZone() {
    TIME_ZONE_INFORMATION info{};
    const DWORD state = GetTimeZoneInformation(&info);
    // Neither zone has daylight saving time; the bias alone tells them apart.
    if (state != TIME_ZONE_ID_UNKNOWN) return Zone::kOther;
    // Bias is UTC minus local time in minutes, so UTC+8 gives -480.
    if (info.Bias == -480) return Zone::kShanghai;
    if (info.Bias == 0) return Zone::kUtc;
    return Zone::kOther;
}

// 1700000000 is 22:13 UTC on 14 November, already the 15th in Shanghai, which is why the two
// columns differ by a day.
TEST(TimestampToDateText, LocalDateOfTheTimestamp) {
    const Zone zone = CurrentZone();
    if (zone == Zone::kOther) GTEST_SKIP() << "run with TZ=Asia/Shanghai or TZ=UTC";
    const bool east = zone == Zone::kShanghai;
    const struct {
        const char* timestamp;
        const char* shanghai;
        const char* utc;
    } cases[] = {
        {"1700000000", "2023年11月15日", "2023年11月14日"},
        {"1700000000000", "2023年11月15日", "2023年11月14日"},
        {"１７０００００００００", "2023年11月15日", "2023年11月14日"},
        {" +1700000000 seconds", "2023年11月15日", "2023年11月14日"},
        {"1699977600", "2023年11月15日", "2023年11月14日"},  // 16:00 UTC, midnight in Shanghai
        {"1", "2001年9月9日", "2001年9月9日"},               // one digit, scaled by 10^16
        {"", "1970年1月1日", "1970年1月1日"},
        {"0", "1970年1月1日", "1970年1月1日"},
        {"not a number", "1970年1月1日", "1970年1月1日"},
        {"-1700000000", "100年1月1日", "100年1月1日"},
        {"99999999999999999999", "100年1月1日", "100年1月1日"},
    };
    // Every input that fails to parse, or whose scaled time cannot be placed, still yields a date
    // rather than an error.
    for (const auto& c : cases)
        EXPECT_EQ(TimestampToDateText(c.timestamp), east ? c.shanghai : c.utc) << c.timestamp;
}

// In English the date is the user's short date, whatever order and separators it has: the
// same year, month and day as the Chinese text, in digits and nothing but ASCII. A date the
// system does not write (before 1601) still reads, as year-month-day.
TEST(TimestampToDateText, EnglishIsTheUsersShortDate) {
    const Zone zone = CurrentZone();
    if (zone == Zone::kOther) GTEST_SKIP() << "run with TZ=Asia/Shanghai or TZ=UTC";
    const bool east = zone == Zone::kShanghai;
    // Collects each run of digits as one number. The appended blank flushes the last run. The
    // multiset ignores order and separators but keeps repeats, such as the two 1s of year 100.
    const auto numbers = [](const std::string& text) {
        std::multiset<int> found;
        int value = -1;
        for (const char c : text + ' ') {
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            } else if (value >= 0) {
                found.insert(value);
                value = -1;
            }
        }
        return found;
    };
    base::SetUiLanguage(Language::kEnglish);
    const std::string november = TimestampToDateText("1700000000");
    const std::string early = TimestampToDateText("-1700000000");
    // Chinese is restored before any check, so a failing expectation cannot leave English in place
    // for the checks and tests that follow.
    base::SetUiLanguage(Language::kChinese);
    EXPECT_EQ(numbers(november), (std::multiset<int>{2023, 11, east ? 15 : 14})) << november;
    // Every byte must be below 0x80, so no locale-specific or full-width characters may appear.
    for (const char c : november) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << november;
    EXPECT_EQ(numbers(early), (std::multiset<int>{100, 1, 1})) << early;
    // With Chinese restored, the same timestamp reads with the 年月日 markers again.
    EXPECT_EQ(TimestampToDateText("1700000000"), east ? "2023年11月15日" : "2023年11月14日");
}

}  // namespace
