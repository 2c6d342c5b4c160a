#pragma once
// Reading loginusers.vdf and turning it into account records.
#include <string>
#include <string_view>

#include "accounts/AccountList.h"
#include "accounts/LoadAccounts.h"

// The whole content of an existing file, opened for reading and shared for reading and
// writing (Steam may hold it open). Empty when it cannot be opened.
[[nodiscard]] std::string ReadWholeFile(const std::string& path);

// UTF-8 bytes up to the first zero byte (or the end) as text in the system's ANSI code page;
// what the code page cannot hold becomes its default character "?". Empty when nothing
// converts.
[[nodiscard]] std::string Utf8ToAnsi(std::string_view utf8);

// LoadAccounts from the point where the Steam directory is known (not empty): reads
// steamDirectory\config\loginusers.vdf into list. A missing or empty file gives no accounts
// and no message; a file that does not parse is told through showMessage and gives false.
bool LoadAccountsFromDirectory(const std::string& steamDirectory, AccountRecords& list,
                               const MessageSink& showMessage);
