#include "app/DateText.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/DateTextSteps.h"

std::string TimestampToDateText(const std::string& timestamp) {
    const auto fileTime =
        static_cast<std::uint64_t>(TimestampToFileTime(ReadDecimal(FullWidthToHalfWidth(timestamp))));
    const FILETIME utc{static_cast<DWORD>(fileTime & 0xFFFFFFFFu), static_cast<DWORD>(fileTime >> 32)};
    FILETIME local = utc;
    (void)FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME fields{};
    if (!FileTimeToSystemTime(&local, &fields)) fields = SYSTEMTIME{};

    // Plain decimal digits: std::to_string, not the printf family, which would bring about 20 KB
    // of formatting code into the program for this one line.
    return std::to_string(std::max<int>(fields.wYear, 100)) + "年" +
           std::to_string(std::max<int>(fields.wMonth, 1)) + "月" +
           std::to_string(std::max<int>(fields.wDay, 1)) + "日";
}
