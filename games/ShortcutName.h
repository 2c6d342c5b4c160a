#pragma once
// What an account's desktop shortcut is called and what it hands to Sorvella. Plain C++.
#include <string>
#include <string_view>

// "Steam - NAME.lnk" for an account name in UTF-16. A character no file name can hold
// (< > : " / \ | ? * and the control characters) becomes '_'; only the file name changes.
// The invisible sign-in's shortcut is "Steam - NAME (WORD).lnk", WORD the program's word for
// invisible (base::UiText::kInvisibleShortcutWord: "隐身", "invisible").
[[nodiscard]] std::wstring ShortcutFileName(std::wstring_view accountName,
                                            std::wstring_view invisibleWordWide = {});

// The shortcut's arguments for an account: "-user=NAME", quoted the way a pass-through argument
// is when it holds a blank, a tab or a double quote, so that Sorvella's command line gives the
// name back exactly.
// The invisible sign-in's shortcut adds " -state=invisible".
[[nodiscard]] std::wstring ShortcutArguments(std::wstring_view accountNameWide, bool invisible = false);
