#pragma once
// The program's message box, as every folder reaches it: app/ hands in its box (owned by the main
// window, information icon, button "确认") when the process starts, so the folders below the
// window tell the user through the same box without reaching up to it.
#include <string>

using ProgramMessageFunction = void (*)(const std::string& title, const std::string& text);

// The box ShowProgramMessage shows from now on; null: none.
void SetProgramMessage(ProgramMessageFunction show) noexcept;

// Tells the user in the box handed in; nothing before one is (tests of the lower folders, which
// run without the window).
void ShowProgramMessage(const std::string& title, const std::string& text);
