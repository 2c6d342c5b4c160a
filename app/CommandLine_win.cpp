/*
 * Feeds the process's own command line to SplitCommandArgs.
 */
#include <windows.h>

#include "app/CommandLine.h"

int ReadCommandArgs(std::vector<std::wstring>& listWide) {
    return SplitCommandArgs(GetCommandLineW(), listWide);
}
