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
[[nodiscard]] std::string ReadWholeFile(const std::wstring& pathWide);

// UTF-8 bytes up to the first zero byte (or the end) as code-page-936 text, the code page every
// text of the window is kept in, whatever the system's ANSI code page; what code page 936
// cannot hold becomes its default character "?". Empty when nothing converts.
[[nodiscard]] std::string Utf8ToCp936(std::string_view utf8);

// The file's text as the reader takes it: rewritten as JSON, converted from UTF-8 up to its first
// zero byte to code page 936 (as Utf8ToCp936 does) and without any "?": the text
// RemoveQuestionMarks leaves of Utf8ToCp936(RewriteVdfAsJson(ReadWholeFile(path))), made in one
// pass through a small buffer, so that only the result is ever held whole. Empty when the file
// cannot be opened.
[[nodiscard]] std::string ReadAccountText(const std::wstring& pathWide);

// Reads steamDirectory\config\loginusers.vdf into list (the directory known, not empty). A
// missing or empty file gives no accounts and no message; a file that does not parse is told
// through showMessage and gives false.
bool LoadAccountsFromDirectory(const std::wstring& steamDirectoryWide, AccountRecords& list,
                               const MessageSink& showMessage);
