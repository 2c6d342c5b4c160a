#include <windows.h>
#include <shellapi.h>

#include "app/CommandLine.h"
#include "base/Text.h"

int SplitCommandArgs(const wchar_t* commandLine, std::vector<std::string>& list) {
    list.clear();
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine, &count);
    if (words == nullptr) return 0;  // cannot be split: as if there were no arguments
    // words[0] is the program's own path and is never sorted.
    for (int i = 1; i < count; ++i) list.push_back(base::WideToCp936(words[i], lstrlenW(words[i])));
    LocalFree(words);
    return static_cast<int>(list.size());
}

int ReadCommandArgs(std::vector<std::string>& list) { return SplitCommandArgs(GetCommandLineW(), list); }
