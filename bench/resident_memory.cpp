// The idle cost of the notification-area resident: its private memory (the commit only it uses)
// while it waits, right after start and after its menu has been opened and closed once, against
// the main window's with the same accounts.
//
//   resident_memory EXE
//
// Output lines "figure NAME VALUE" (KB) are what bench.sh reads; the rest is for people.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// Owns the process and thread handles that CreateProcessW fills in, and closes whichever are set
// when it goes out of scope, so an early return from main still releases them; it does not end the
// process.
struct Child {
    PROCESS_INFORMATION info{};
    ~Child() {
        if (info.hThread) CloseHandle(info.hThread);
        if (info.hProcess) CloseHandle(info.hProcess);
    }
};

// The command line is the quoted path followed directly by the arguments, so the arguments must
// start with a space, as " -tray" does. CreateProcessW may write into the command buffer, so it
// gets &command[0] and not c_str().
bool Start(const std::wstring& exe, const std::wstring& arguments, Child& child) {
    std::wstring command = L"\"" + exe + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &child.info) != FALSE;
}

// The filter handed to FindWindowOf through the LPARAM of EnumWindows; a null className or title
// matches any, and found stays null until a window passes.
struct Search {
    DWORD pid;
    const wchar_t* className;
    const wchar_t* title;
    bool visible;
    HWND found;
};

// Returning TRUE moves on to the next top-level window, and FALSE stops at the first window of the
// process that passes every filter that is set. Names are read into 256 characters, so a longer
// name is cut off and cannot match.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid) return TRUE;
    if (search->visible && !IsWindowVisible(window)) return TRUE;
    wchar_t text[256] = {};
    if (search->className != nullptr) {
        GetClassNameW(window, text, 256);
        if (std::wstring(text) != search->className) return TRUE;
    }
    if (search->title != nullptr) {
        GetWindowTextW(window, text, 256);
        if (std::wstring(text) != search->title) return TRUE;
    }
    search->found = window;
    return FALSE;
}

// Tries up to 300 times with a 100 ms wait on the process between tries, about 30 s in all, and
// gives up at once if the process ends.
HWND WaitForWindow(const Child& child, const wchar_t* className, const wchar_t* title, bool visible) {
    for (int i = 0; i < 300; ++i) {
        Search search{child.info.dwProcessId, className, title, visible, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        if (WaitForSingleObject(child.info.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// The committed private pages of the process (MEM_PRIVATE), walked region by region: Wine
// reports PrivateUsage as 0, and this is what that counter counts on Windows.
unsigned long long CommittedPrivateBytes(HANDLE process) {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION region{};
    // The walk starts at address zero and each step moves to the end of the region just described;
    // it ends when VirtualQueryEx no longer fills a whole record, which happens past the top of
    // the address space.
    for (const char* address = nullptr;
         VirtualQueryEx(process, address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        // A region of size zero would leave the address where it is and repeat the same query
        // forever.
        if (region.RegionSize == 0) break;
    }
    return total;
}

void PrintPrivate(const Child& child, const char* name) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(child.info.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
        std::printf("%s: PrivateUsage %llu KB, working set %llu KB\n", name,
                    static_cast<unsigned long long>(counters.PrivateUsage / 1024),
                    static_cast<unsigned long long>(counters.WorkingSetSize / 1024));
    }
    // This figure is taken from the region walk, so it is not zero where PrivateUsage is. It is
    // divided down to whole KB, so 5,000,000 bytes prints as 4882.
    std::printf("figure %s_private_kb %llu\n", name, CommittedPrivateBytes(child.info.hProcess) / 1024);
}

// Gives the process 10 s to exit after WM_CLOSE, or to exit on its own when there is no window,
// then terminates it and waits up to 5 s more.
void CloseAndWait(const Child& child, HWND window) {
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(child.info.hProcess, 10000) != WAIT_OBJECT_0) {
        std::printf("did not end when asked: terminated\n");
        TerminateProcess(child.info.hProcess, 1);
        WaitForSingleObject(child.info.hProcess, 5000);
    }
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // Exactly two arguments are taken: the program's own name and EXE.
    if (argv == nullptr || argc != 2) {
        std::fprintf(stderr, "usage: resident_memory EXE\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    {
        Child resident;
        if (!Start(exe, L" -tray", resident)) return 1;
        // The resident's window is never shown, so it is looked up by class with visibility not
        // required.
        HWND hidden = WaitForWindow(resident, L"Sorvella.Resident", nullptr, false);
        if (hidden == nullptr) {
            std::printf("resident: no window\n");
            CloseAndWait(resident, nullptr);
            return 1;
        }
        Sleep(2000);
        PrintPrivate(resident, "resident_idle");
        // The menu as a right-click opens it (the accounts read), then closed with Escape.
        PostMessageW(hidden, WM_APP + 1, MAKEWPARAM(500, 300), MAKELPARAM(WM_CONTEXTMENU, 1));
        // #32768 is the system class for menus; only a visible one counts as the menu having
        // opened.
        HWND menu = WaitForWindow(resident, L"#32768", nullptr, true);
        if (menu != nullptr) {
            Sleep(500);
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(menu, WM_KEYUP, VK_ESCAPE, 0);
            // Waits up to 50 × 100 ms, 5 s, for the menu to hide after Escape.
            for (int i = 0; i < 50 && IsWindowVisible(menu); ++i) Sleep(100);
            Sleep(1500);
            PrintPrivate(resident, "resident_after_menu");
        } else {
            std::printf("resident: the menu did not show\n");
        }
        CloseAndWait(resident, hidden);
    }
    {
        Child window;
        if (!Start(exe, L"", window)) return 1;
        // The main window is found by its title and must be visible.
        HWND shown = WaitForWindow(window, nullptr, L"Sorvella V1.4", true);
        if (shown == nullptr) {
            std::printf("window: none shown\n");
            CloseAndWait(window, nullptr);
            return 1;
        }
        Sleep(2000);
        PrintPrivate(window, "main_window");
        CloseAndWait(window, shown);
    }
    return 0;
}
