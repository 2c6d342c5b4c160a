#pragma once
// Reads the Steam directory from the registry and the accounts from its loginusers.vdf.
#include <functional>
#include <string>

#include "accounts/AccountList.h"

// Shows a message (title, text) and returns once the user has closed it.
using MessageSink = std::function<void(const std::string& title, const std::string& text)>;

// Fills list from SteamPath\config\loginusers.vdf and steamDirectoryWide with the directory it
// read. Without a Steam directory it tells the user and ends the program. Returns false after a
// parse failure (list stays empty), else true.
bool LoadAccounts(AccountRecords& list, std::wstring& steamDirectoryWide, const MessageSink& showMessage);
