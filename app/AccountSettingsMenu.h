#pragma once
// The account menu's settings items: a note, pinning, hiding, showing the hidden accounts, the
// default sign-in state and the launch arguments, each kept in Sorvella.ini (SettingsFileIo.h).
#include <windows.h>

// Appends the items (AccountMenu.h names them) for the account shown in the picker; accountShown
// false greys all of them but "显示隐藏的账户(&V)".
void AppendAccountSettingsItems(HMENU menu, bool accountShown);

// Carries out one of those commands for the account shown now; false for any other command.
// A change reads the file again, asks (the input boxes) and writes only that key; a file that does
// not read is told ("设置未保存") before any input box, and nothing is written.
bool CarryOutAccountSettingsCommand(UINT command);
