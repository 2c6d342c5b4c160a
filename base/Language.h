#pragma once
// The language of the program's texts: Simplified Chinese or English, chosen as Windows chooses
// the language of its own texts, unless -lang= chooses. Plain C++; the system is asked in
// base/Language_win.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/UiText.h"

// The language of the program's texts, chosen at start-up, and whether a -lang= argument chose
// it (shortcuts and the Run value then carry the choice).
extern Language ProgramLanguage;
extern bool ProgramLanguageGiven;

// Whether the argument begins with "-lang=" (A to Z folded): Sorvella's own option, never handed
// on to the client, whatever its value.
[[nodiscard]] bool IsLanguageSwitch(std::wstring_view argumentWide) noexcept;

// The language a -lang= argument chooses: "zh" or "en" after "-lang=", A to Z folded. False for
// every other value (and for an argument that is no -lang=): it chooses nothing.
[[nodiscard]] bool ParseLanguageSwitch(std::wstring_view argumentWide, Language& language) noexcept;

// What the system says about the user's language, as base/Language_win.cpp reads it.
struct SystemLanguageAnswer {
    // GetUserPreferredUILanguages(MUI_LANGUAGE_NAME) succeeded, and the first name in its list
    // (empty when the list is empty).
    bool preferredRead = false;
    std::wstring_view firstPreferredName;
    // GetUserDefaultUILanguage(), asked only when the list gives no name.
    std::uint16_t userDefaultUiLanguage = 0;
};

// The rule: a -lang= that chose (argumentChose) wins. Otherwise the first preferred name: "zh"
// or "zh-…" (A to Z folded; zh-CN, zh-TW, zh-Hant-TW alike) is Chinese, any other name English.
// With no name (a failed call or an empty list), the user's default language: Chinese when its
// primary language is LANG_CHINESE, English otherwise.
[[nodiscard]] Language ChooseLanguage(bool argumentChose, Language argument,
                                      const SystemLanguageAnswer& answer) noexcept;

// Reads the system (only when no -lang= chose) and applies the rule above.
[[nodiscard]] Language ReadProgramLanguage(bool argumentChose, Language argument) noexcept;

// The argument that chooses the language again where Sorvella starts itself later (desktop
// shortcuts, the Run value): "-lang=zh" or "-lang=en".
[[nodiscard]] std::wstring LanguageArgument(Language language);
