#include "app/CommandLine.h"

#include "base/Cp936.h"

namespace {
constexpr std::string_view kUserSwitch = "-user=";
}

bool ContainsUserSwitch(std::string_view argument) noexcept {
    return base::FindAtCharBoundary(argument, kUserSwitch) != std::string_view::npos;
}

std::string RemoveUserSwitches(std::string_view argument) {
    std::string result;
    result.reserve(argument.size());
    std::size_t pos = 0;
    while (pos < argument.size()) {
        const std::size_t hit = base::FindAtCharBoundary(argument, kUserSwitch, pos, /*foldCase=*/true);
        if (hit == std::string_view::npos) break;
        result.append(argument.substr(pos, hit - pos));
        pos = hit + kUserSwitch.size();
    }
    result.append(argument.substr(pos < argument.size() ? pos : argument.size()));
    return result;
}

void AppendPassThroughArgument(std::string& passThrough, std::string_view argument) {
    passThrough += ' ';
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
        passThrough.append(argument);
        return;
    }
    // The inverse of CommandLineToArgvW: backslashes count only before a quote (or the closing
    // quote), where they are doubled; a quote is escaped. A two-byte character is one unit
    // even when its second byte is 0x5C.
    passThrough += '"';
    std::size_t backslashes = 0;
    for (std::size_t pos = 0; pos < argument.size();) {
        const std::size_t len = base::CharLengthAt(argument, pos);
        const char c = argument[pos];
        if (len == 1 && c == '\\') {
            ++backslashes;
        } else if (len == 1 && c == '"') {
            passThrough.append(backslashes * 2 + 1, '\\');
            passThrough += '"';
            backslashes = 0;
            pos += len;
            continue;
        } else {
            passThrough.append(backslashes, '\\');
            backslashes = 0;
            passThrough.append(argument.substr(pos, len));
            pos += len;
            continue;
        }
        pos += len;
    }
    passThrough.append(backslashes * 2, '\\');
    passThrough += '"';
}

void SortArgument(std::string_view argument, std::string& requestedUser, std::string& passThrough) {
    if (ContainsUserSwitch(argument))
        requestedUser = RemoveUserSwitches(argument);
    else
        AppendPassThroughArgument(passThrough, argument);
}
