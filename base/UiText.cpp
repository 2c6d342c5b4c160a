/*
 * Builds one text table per language from the list in UiText.h, keeps the chosen language in a
 * file-scope variable, and looks a text up by its id's numeric value. FillText then places up to
 * three parts into whichever text was taken, and SayWith joins both steps for the current
 * language.
 */
#include "base/UiText.h"

#include <cstddef>

namespace base {

namespace {

// One table per language, in the enum's order.
#define SORVELLA_UI_TEXT_CHINESE(id, chinese, english) chinese,
#define SORVELLA_UI_TEXT_ENGLISH(id, chinese, english) english,
// The same list is expanded here and into the enum in the same order, so each text sits at its
// id's index, e.g. kNicknameLabel (1) picks the second entry of each table.
constexpr const char* kChineseTexts[] = {SORVELLA_UI_TEXTS(SORVELLA_UI_TEXT_CHINESE)};
constexpr const char* kEnglishTexts[] = {SORVELLA_UI_TEXTS(SORVELLA_UI_TEXT_ENGLISH)};
#undef SORVELLA_UI_TEXT_CHINESE
#undef SORVELLA_UI_TEXT_ENGLISH

constexpr std::size_t kTextCount = static_cast<std::size_t>(UiText::kCount);
// Both tables must hold exactly kCount entries, so that every valid id indexes inside them and the
// two languages stay aligned.
static_assert(sizeof kChineseTexts / sizeof kChineseTexts[0] == kTextCount, "a Chinese text for every id");
static_assert(sizeof kEnglishTexts / sizeof kEnglishTexts[0] == kTextCount, "an English text for every id");

Language currentLanguage = Language::kChinese;

}  // namespace

void SetUiLanguage(Language language) noexcept { currentLanguage = language; }

Language UiLanguage() noexcept { return currentLanguage; }

const char* SayIn(Language language, UiText id) noexcept {
    const auto index = static_cast<std::size_t>(id);
    // An id at or beyond kCount, such as kCount itself or a value cast in from outside the enum,
    // gives an empty text instead of reading past the tables.
    if (index >= kTextCount) return "";
    // Any Language other than kEnglish falls back to the Chinese table.
    return language == Language::kEnglish ? kEnglishTexts[index] : kChineseTexts[index];
}

const char* Say(UiText id) noexcept { return SayIn(currentLanguage, id); }

std::string FillText(std::string_view pattern, std::string_view first, std::string_view second,
                     std::string_view third) {
    const std::string_view parts[3] = {first, second, third};
    std::string text;
    text.reserve(pattern.size() + first.size() + second.size() + third.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only %1 to %3 are placeholders: with "%1 (%2)" and parts "a", "7" the result is "a (7)",
        // while "%4", "%%" or a trailing "%" are copied unchanged.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '3') {
            text.append(parts[pattern[i + 1] - '1']);
            // Skips the digit just consumed, and the appended part is never rescanned, so
            // placeholders inside a part stay literal.
            ++i;
            continue;
        }
        text += pattern[i];
    }
    return text;
}

std::string SayWith(UiText id, std::string_view first, std::string_view second, std::string_view third) {
    return FillText(Say(id), first, second, third);
}

}  // namespace base
