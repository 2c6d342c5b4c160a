#include "base/Language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kZhCn = 0x0804;
constexpr std::uint16_t kZhTw = 0x0404;
constexpr std::uint16_t kZhHk = 0x0C04;
constexpr std::uint16_t kEnUs = 0x0409;
constexpr std::uint16_t kFrFr = 0x040C;
// A LANGID whose sub-language bits are set but whose primary language is not Chinese.
constexpr std::uint16_t kArSa = 0x0401;

struct LanguageCase {
    const char* name;
    std::vector<std::wstring> args;  // the command line's arguments, in order
    bool preferredRead;
    const wchar_t* firstPreferred;
    std::uint16_t userDefault;
    Language expected;
};

class LanguageRule : public ::testing::TestWithParam<LanguageCase> {};

// As the program does at start-up: every -lang= argument is looked at in turn, the last one that
// names a language chooses, then the rule decides with what the system said.
TEST_P(LanguageRule, ChoosesLikeWindows) {
    const LanguageCase& c = GetParam();
    bool chose = false;
    Language argument = Language::kChinese;
    for (const std::wstring& arg : c.args) {
        ASSERT_TRUE(IsLanguageSwitch(arg)) << arg;
        if (ParseLanguageSwitch(arg, argument)) chose = true;
    }
    SystemLanguageAnswer answer;
    answer.preferredRead = c.preferredRead;
    answer.firstPreferredName = c.firstPreferred;
    answer.userDefaultUiLanguage = c.userDefault;
    EXPECT_EQ(ChooseLanguage(chose, argument, answer), c.expected);
}

constexpr Language zh = Language::kChinese;
constexpr Language en = Language::kEnglish;

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageRule,
    ::testing::Values(
        // The first preferred name decides; the user's default is not looked at then.
        LanguageCase{"zh_CN", {}, true, L"zh-CN", kEnUs, zh},
        LanguageCase{"zh_TW", {}, true, L"zh-TW", kEnUs, zh},
        LanguageCase{"zh_Hant_TW", {}, true, L"zh-Hant-TW", kEnUs, zh},
        LanguageCase{"zh_Hans", {}, true, L"zh-Hans", kEnUs, zh},
        LanguageCase{"bare_zh", {}, true, L"zh", kEnUs, zh},
        LanguageCase{"upper_case_ZH_CN", {}, true, L"ZH-cn", kEnUs, zh},
        LanguageCase{"en_US", {}, true, L"en-US", kZhCn, en},
        LanguageCase{"fr_FR", {}, true, L"fr-FR", kZhCn, en},
        // Names that only begin like Chinese are something else.
        LanguageCase{"zha", {}, true, L"zha-CN", kZhCn, en},
        LanguageCase{"zh_underscore", {}, true, L"zh_CN", kZhCn, en},
        LanguageCase{"x_zh", {}, true, L"x-zh", kZhCn, en},
        // No name: an empty list, or the call failed. The user's default language decides.
        LanguageCase{"empty_list_chinese_default", {}, true, L"", kZhCn, zh},
        LanguageCase{"empty_list_taiwan_default", {}, true, L"", kZhTw, zh},
        LanguageCase{"empty_list_hong_kong_default", {}, true, L"", kZhHk, zh},
        LanguageCase{"empty_list_english_default", {}, true, L"", kEnUs, en},
        LanguageCase{"failed_call_chinese_default", {}, false, L"", kZhCn, zh},
        LanguageCase{"failed_call_french_default", {}, false, L"", kFrFr, en},
        LanguageCase{"failed_call_arabic_default", {}, false, L"", kArSa, en},
        // A name from a failed call is not believed.
        LanguageCase{"failed_call_name_ignored", {}, false, L"en-US", kZhCn, zh},
        // -lang= chooses over everything the system says, A to Z folded.
        LanguageCase{"lang_en_over_chinese", {L"-lang=en"}, true, L"zh-CN", kZhCn, en},
        LanguageCase{"lang_zh_over_english", {L"-lang=zh"}, true, L"en-US", kEnUs, zh},
        LanguageCase{"lang_folded", {L"-LANG=EN"}, true, L"zh-CN", kZhCn, en},
        LanguageCase{"lang_mixed_case", {L"-Lang=Zh"}, false, L"", kEnUs, zh},
        LanguageCase{"last_lang_wins", {L"-lang=en", L"-lang=zh"}, true, L"en-US", kEnUs, zh},
        // Other values choose nothing: the system decides, or an earlier good value stands.
        LanguageCase{"bad_value_fr", {L"-lang=fr"}, true, L"zh-CN", kZhCn, zh},
        LanguageCase{"bad_value_zh_CN", {L"-lang=zh-CN"}, true, L"en-US", kEnUs, en},
        LanguageCase{"bad_value_empty", {L"-lang="}, true, L"en-US", kEnUs, en},
        LanguageCase{"bad_value_blank", {L"-lang=en "}, true, L"zh-CN", kZhCn, zh},
        LanguageCase{"bad_after_good", {L"-lang=en", L"-lang=xx"}, true, L"zh-CN", kZhCn, en}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// Only an argument that begins with "-lang=" is the program's own; the others reach the client.
TEST(LanguageArgument, BeginsWithLangFolded) {
    const struct {
        const wchar_t* argument;
        bool own;
    } cases[] = {
        {L"-lang=en", true},  {L"-LANG=en", true},      {L"-lAnG=", true},    {L"-lang=fr", true},
        {L"-lang", false},    {L"--lang=en", false},    {L"lang=en", false},  {L" -lang=en", false},
        {L"-lang:en", false}, {L"-language=en", false}, {L"/lang=en", false}, {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLanguageSwitch(c.argument), c.own) << c.argument;
    Language language = Language::kEnglish;
    EXPECT_FALSE(ParseLanguageSwitch(L"-user=zh", language));
    EXPECT_EQ(language, Language::kEnglish);
}

}  // namespace

namespace {

// The test run's Wine speaks Chinese (LANG=zh_CN.UTF-8, as tools/test.sh sets it): the system's
// list, read for real, gives Chinese. A language chosen by -lang= is taken without asking.
TEST(ProgramLanguage, ReadFromTheSystem) {
    EXPECT_EQ(ReadProgramLanguage(false, Language::kEnglish), Language::kChinese);
    EXPECT_EQ(ReadProgramLanguage(true, Language::kEnglish), Language::kEnglish);
    EXPECT_EQ(ReadProgramLanguage(true, Language::kChinese), Language::kChinese);
}

}  // namespace
