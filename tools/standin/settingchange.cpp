// Tells every top-level window that a setting changed, as Windows does when the user changes it
// in Settings (a test that writes the value with `wine reg add` has no such broadcast):
//   settingchange [AREA]   WM_SETTINGCHANGE naming AREA ("ImmersiveColorSet" when none given)
//   settingchange -colors  WM_SYSCOLORCHANGE
// Prints "sent" and returns 0 once every window has answered (or 5 s have passed for each).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    DWORD_PTR result = 0;
    LRESULT sent = 0;
    if (argc >= 2 && std::strcmp(argv[1], "-colors") == 0) {
        sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    } else {
        std::wstring area = L"ImmersiveColorSet";
        if (argc >= 2) {
            const int length = MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0);
            area.assign(length > 0 ? length - 1 : 0, L'\0');
            if (length > 1) MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, area.data(), length);
        }
        sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                   reinterpret_cast<LPARAM>(area.c_str()), SMTO_ABORTIFHUNG, 5000, &result);
    }
    if (sent == 0) {
        std::printf("not sent: error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::printf("sent\n");
    return 0;
}
