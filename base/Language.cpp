/*
 * Reads the -lang= switch and applies the language rule. Matching folds only ASCII A to Z in the
 * text, so each comparison against the lower-case constants here ignores case.
 */
#include "base/Language.h"

namespace {

constexpr std::wstring_view kLanguageSwitch = L"-lang=";
// LANG_CHINESE, the primary language of every Chinese LANGID (zh-CN 0x0804, zh-TW 0x0404, ...).
constexpr std::uint16_t kChinesePrimary = 0x04;
// The low ten bits of a LANGID hold the primary language: 0x0804 & 0x3FF gives 0x04, so zh-CN
// counts as Chinese.
constexpr std::uint16_t kPrimaryMask = 0x3FF;

wchar_t FoldAsciiUpper(wchar_t c) noexcept {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether text begins with the lower-case ASCII start, A to Z folded.
bool StartsFolded(std::wstring_view text, std::wstring_view start) noexcept {
    // A text shorter than the start cannot begin with it, and the loop below would read past the
    // text's end.
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (FoldAsciiUpper(text[i]) != start[i]) return false;
    return true;
}

bool EqualsFolded(std::wstring_view text, std::wstring_view word) noexcept {
    // Equal sizes turn the prefix test into a whole-text match.
    return text.size() == word.size() && StartsFolded(text, word);
}

// "zh", or "zh-" and anything after it.
bool IsChineseName(std::wstring_view name) noexcept {
    // "zh-CN" and "ZH" pass, while "zhx" fails both tests.
    return EqualsFolded(name, L"zh") || StartsFolded(name, L"zh-");
}

}  // namespace

// The default until start-up sets it; ProgramLanguageGiven stays false unless a -lang= argument
// chose.
Language ProgramLanguage = Language::kChinese;
bool ProgramLanguageGiven = false;

bool IsLanguageSwitch(std::wstring_view argumentWide) noexcept {
    return StartsFolded(argumentWide, kLanguageSwitch);
}

bool ParseLanguageSwitch(std::wstring_view argumentWide, Language& language) noexcept {
    if (!IsLanguageSwitch(argumentWide)) return false;
    // "-LANG=EN" leaves "EN", which matches "en" after folding.
    const std::wstring_view value = argumentWide.substr(kLanguageSwitch.size());
    if (EqualsFolded(value, L"zh")) {
        language = Language::kChinese;
    } else if (EqualsFolded(value, L"en")) {
        language = Language::kEnglish;
    } else {
        // A value such as "fr" chooses nothing and leaves language as it was.
        return false;
    }
    return true;
}

Language ChooseLanguage(bool argumentChose, Language argument, const SystemLanguageAnswer& answer) noexcept {
    if (argumentChose) return argument;
    // An empty first name falls through to the default UI language.
    if (answer.preferredRead && !answer.firstPreferredName.empty())
        return IsChineseName(answer.firstPreferredName) ? Language::kChinese : Language::kEnglish;
    return (answer.userDefaultUiLanguage & kPrimaryMask) == kChinesePrimary ? Language::kChinese
                                                                            : Language::kEnglish;
}

std::wstring LanguageArgument(Language language) {
    return language == Language::kEnglish ? L"-lang=en" : L"-lang=zh";
}
