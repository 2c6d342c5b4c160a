#pragma once
#include <string>

// A loginusers.vdf Timestamp (seconds or milliseconds since 1970) as the local date
// "%d年%d月%d日".
[[nodiscard]] std::string TimestampToDateText(const std::string& timestamp);
