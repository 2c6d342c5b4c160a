#include "games/GameLaunch.h"

#include <vector>

#include "base/CommandArgs.h"
#include "base/Decimal.h"

namespace {

bool IsAppLaunch(std::wstring_view argument) noexcept {
    constexpr std::wstring_view kAppLaunch = L"-applaunch";
    if (argument.size() != kAppLaunch.size()) return false;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        wchar_t c = argument[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kAppLaunch[i]) return false;
    }
    return true;
}

void AppendFileNamePart(std::wstring& name, std::wstring_view part) {
    for (const wchar_t c : part) {
        const bool reserved =
            c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
        name += reserved ? L'_' : c;
    }
}

}  // namespace

std::wstring GameLaunchArguments(std::wstring_view passThroughWide, std::uint32_t appId) {
    // The text is split again by the rules that made it (a program name in front, as the
    // splitter expects one): each argument comes back exactly.
    std::vector<std::wstring> arguments;
    const std::wstring commandLine = L"x" + std::wstring(passThroughWide);
    SplitCommandArgs(commandLine.c_str(), arguments);
    std::wstring result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsAppLaunch(arguments[i])) {
            ++i;  // and its game
            continue;
        }
        AppendPassThroughArgument(result, arguments[i]);
    }
    result += L" -applaunch ";
    result += base::DecimalWide(appId);
    return result;
}

std::wstring GameShortcutFileName(std::wstring_view accountNameWide, std::wstring_view gameNameWide) {
    std::wstring name;
    AppendFileNamePart(name, accountNameWide);
    name += L" - ";
    AppendFileNamePart(name, gameNameWide);
    name += L".lnk";
    return name;
}

std::wstring GameShortcutArguments(std::wstring_view accountNameWide, std::uint32_t appId) {
    std::wstring arguments;
    AppendPassThroughArgument(arguments, L"-user=" + std::wstring(accountNameWide));
    arguments += L" -applaunch ";
    arguments += base::DecimalWide(appId);
    // The pass-through text puts a blank before each argument; a shortcut's start with the first.
    return arguments.substr(1);
}
