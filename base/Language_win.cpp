#include <windows.h>

#include <string>

#include "base/Language.h"

Language ReadProgramLanguage(bool argumentChose, Language argument) noexcept {
    if (argumentChose) return argument;
    SystemLanguageAnswer answer;
    // The list is a run of names, each ended by a zero, the whole ended by another. A list too
    // long for the buffer on the stack is asked for again at the size the system gives.
    wchar_t names[128];
    ULONG count = 0;
    ULONG length = sizeof names / sizeof names[0];
    std::wstring longer;
    const wchar_t* list = names;
    BOOL read = GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names, &length);
    if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        length = 0;
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) && length > 0) {
            longer.resize(length);
            read = GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, longer.data(), &length);
            list = longer.c_str();
        }
    }
    answer.preferredRead = read != FALSE;
    // The first name runs to its zero (an empty list holds none).
    if (answer.preferredRead && count > 0 && length > 0) answer.firstPreferredName = std::wstring_view(list);
    if (answer.firstPreferredName.empty()) answer.userDefaultUiLanguage = GetUserDefaultUILanguage();
    return ChooseLanguage(false, argument, answer);
}
