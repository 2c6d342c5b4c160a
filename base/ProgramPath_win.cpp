/*
 * Gets the program's own path, doubling the buffer from MAX_PATH until GetModuleFileNameW returns
 * a length shorter than the buffer.
 */
#include "base/ProgramPath.h"

#include <windows.h>

std::wstring ProgramPathWide() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
