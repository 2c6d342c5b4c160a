#include "switching/SwitchEnvironment.h"

#include "base/Decimal.h"

std::wstring SteamCommandLine(std::wstring_view steamExeWide, std::wstring_view passThroughWide) {
    std::wstring commandLine;
    commandLine.reserve(steamExeWide.size() + passThroughWide.size() + 3);
    commandLine += L'"';
    commandLine.append(steamExeWide);
    commandLine += L"\" ";
    commandLine.append(passThroughWide);
    return commandLine;
}

std::wstring LocalConfigPath(const std::wstring& steamPathWide, std::uint64_t accountId) {
    return steamPathWide + L"\\userdata\\" + base::DecimalWide(accountId) + L"\\config\\localconfig.vdf";
}

std::string WideToUtf8(std::wstring_view textWide) {
    std::string utf8;
    utf8.reserve(textWide.size());
    for (std::size_t i = 0; i < textWide.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(textWide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < textWide.size()) {
            const std::uint32_t low = static_cast<std::uint16_t>(textWide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}
