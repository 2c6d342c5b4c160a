#include "accounts/LoadAccounts.h"

#include "accounts/AccountFile.h"
#include "accounts/SteamPath.h"
#include "base/ProgramEnd.h"

bool LoadAccounts(AccountRecords& list, std::wstring& steamDirectoryWide, const MessageSink& showMessage) {
    steamDirectoryWide = ReadSteamPathWide();
    if (steamDirectoryWide.empty()) {
        // Without the Steam directory there is nothing this program can do.
        showMessage("失败", "Steam目录读取失败");
        base::EndProgram(0);
    }
    return LoadAccountsFromDirectory(steamDirectoryWide, list, showMessage);
}
