#include "app/DateText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "app/DateTextSteps.h"

std::string TimestampToDateText(const std::string& timestamp) {
    const auto fileTime =
        static_cast<std::uint64_t>(TimestampToFileTime(ReadDecimal(FullWidthToHalfWidth(timestamp))));
    const FILETIME utc{static_cast<DWORD>(fileTime & 0xFFFFFFFFu), static_cast<DWORD>(fileTime >> 32)};
    FILETIME local = utc;
    (void)FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME fields{};
    if (!FileTimeToSystemTime(&local, &fields)) fields = SYSTEMTIME{};

    char text[64];
    std::snprintf(text, sizeof text, "%d年%d月%d日", std::max<int>(fields.wYear, 100),
                  std::max<int>(fields.wMonth, 1), std::max<int>(fields.wDay, 1));
    return text;
}
