#include "games/ShortcutName.h"

#include "base/CommandArgs.h"

std::wstring ShortcutFileName(std::wstring_view accountName, std::wstring_view invisibleWordWide) {
    std::wstring name = L"Steam - ";
    for (const wchar_t c : accountName) {
        const bool reserved =
            c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
        name += reserved ? L'_' : c;
    }
    if (!invisibleWordWide.empty()) name.append(L" (").append(invisibleWordWide).append(L")");
    name += L".lnk";
    return name;
}

std::wstring ShortcutArguments(std::wstring_view accountNameWide, bool invisible) {
    std::wstring arguments;
    AppendPassThroughArgument(arguments, L"-user=" + std::wstring(accountNameWide));
    if (invisible) arguments += L" -state=invisible";
    // The pass-through text puts a blank before each argument; a shortcut's arguments start
    // with the argument itself.
    return arguments.substr(1);
}
