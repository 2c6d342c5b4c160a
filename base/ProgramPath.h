#pragma once
// Where this program's file is: the Run value, the desktop shortcuts and Sorvella.ini beside the
// program all start from it.
#include <string>

// This program's full path (UTF-16), however long.
[[nodiscard]] std::wstring ProgramPathWide();
