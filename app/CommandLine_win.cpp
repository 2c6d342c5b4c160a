#include <windows.h>
#include <shellapi.h>

#include "app/CommandLine.h"

int SplitCommandArgs(const wchar_t* commandLine, std::vector<std::wstring>& listWide) {
    listWide.clear();
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine, &count);
    if (words == nullptr) return 0;  // cannot be split: as if there were no arguments
    // words[0] is the program's own path and is never sorted.
    for (int i = 1; i < count; ++i) listWide.emplace_back(words[i]);
    LocalFree(words);
    return static_cast<int>(listWide.size());
}

int ReadCommandArgs(std::vector<std::wstring>& listWide) {
    return SplitCommandArgs(GetCommandLineW(), listWide);
}
