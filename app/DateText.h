#pragma once
#include <string>

// A loginusers.vdf Timestamp (seconds or milliseconds since 1970) as the local date: in Chinese
// "%d年%d月%d日", in English the user's short date (year, month and day in that order when the
// system gives none).
[[nodiscard]] std::string TimestampToDateText(const std::string& timestamp);
