#pragma once
// Reading loginusers.vdf and turning it into account records.
#include <functional>
#include <string>
#include <string_view>

#include "accounts/AccountList.h"

// Shows a message (title, text) and returns once the user has closed it.
using MessageSink = std::function<void(const std::string& title, const std::string& text)>;

// The whole content of an existing file (a UTF-16 path), opened for reading and shared for
// reading and writing (Steam may hold it open). Empty when it cannot be opened.
[[nodiscard]] std::string ReadSharedFile(const std::wstring& pathWide);

// The file's text as the reader takes it: rewritten as JSON, its UTF-8 kept as it is up to the
// first zero byte (RewriteVdfAsJson(ReadSharedFile(path)) cut there), made in one pass through a
// small buffer, so that only the result is ever held whole. Empty when the file cannot be opened.
[[nodiscard]] std::string ReadAccountText(const std::wstring& pathWide);

// Reads steamDirectory\config\loginusers.vdf into list (the directory known, not empty). A
// missing or empty file gives no accounts and no message; a file that does not parse is told
// through showMessage and gives false.
bool LoadAccountsFromDirectory(const std::wstring& steamDirectoryWide, AccountRecords& list,
                               const MessageSink& showMessage);
