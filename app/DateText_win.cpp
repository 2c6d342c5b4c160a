#include "app/DateText.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/DateTextSteps.h"
#include "base/Utf8.h"
#include "base/UiText.h"

std::string TimestampToDateText(const std::string& timestamp) {
    const auto fileTime =
        static_cast<std::uint64_t>(TimestampToFileTime(ReadDecimal(FullWidthToHalfWidth(timestamp))));
    const FILETIME utc{static_cast<DWORD>(fileTime & 0xFFFFFFFFu), static_cast<DWORD>(fileTime >> 32)};
    FILETIME local = utc;
    (void)FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME fields{};
    if (!FileTimeToSystemTime(&local, &fields)) fields = SYSTEMTIME{};

    fields.wYear = static_cast<WORD>(std::max<int>(fields.wYear, 100));
    fields.wMonth = static_cast<WORD>(std::max<int>(fields.wMonth, 1));
    fields.wDay = static_cast<WORD>(std::max<int>(fields.wDay, 1));
    // English: the user's own short date, as Windows writes it everywhere else.
    if (base::UiLanguage() == Language::kEnglish) {
        wchar_t shortDate[80];
        if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &fields, nullptr, shortDate,
                            sizeof shortDate / sizeof shortDate[0], nullptr) > 0)
            return base::WideToUtf8(shortDate);
    }
    // Plain decimal digits: std::to_string, not the printf family, which would bring about 20 KB
    // of formatting code into the program for this one line.
    return base::SayWith(base::UiText::kDatePattern, std::to_string(fields.wYear),
                         std::to_string(fields.wMonth), std::to_string(fields.wDay));
}
