#pragma once
// The program's small text-input dialog: the system task dialog with a multi-line edit field
// placed into it. Texts are UTF-8 text.
#include <windows.h>

#include <string>
#include <vector>

// Whether the system's TaskDialogIndirect can be had (bound by name from comctl32.dll, Common
// Controls 6, on first use).
[[nodiscard]] bool InputBoxAvailable() noexcept;

// Shows the dialog and waits for it. Returns true only when the dialog ran and was closed with
// the first button; result then holds the typed text (at most 511 bytes), and 512 blanks in
// every other case. Empty title and prompt, and fewer than two button texts, take defaults.
bool InputBox(HWND owner, const std::string& title, const std::string& prompt, std::string& result,
              bool commandLinks = false, const std::vector<std::string>& buttonTexts = {});
