// Times other programs from the moment they are created, from inside Windows (under Wine: no
// shell, no xdotool between the clock and the program). tools/bench.sh drives it; it prints
// figures and never fails on them.
//
//   launch_timer startup RUNS TITLE EXE TITLE EXE
//       Both programs are started in turn, RUNS times each: the time from CreateProcess until a
//       visible top-level window with the given title belongs to the process. The process is
//       then ended (TerminateProcess) and waited for. Medians and their ratio.
//   launch_timer startups RUNS EXE TITLE FLOOR_EXE FLOOR_TITLE [-drawn DRAWN_EXE DRAWN_TITLE]
//                         NAME STEAMDIR [NAME STEAMDIR]...
//       Start-ups of EXE with each Steam directory in turn (HKCU\Software\Valve\Steam's
//       SteamPath is set to it before each start), every one of them right after a start of
//       FLOOR_EXE (and before that one, of DRAWN_EXE, the window drawn with GDI+): RUNS rounds,
//       after one untimed round. Each start is timed as with startup. Per Steam directory NAME:
//       the median, and its ratio to the median of all floor starts (and of all DRAWN_EXE ones).
//       A start that shows no window within 30 seconds counts as a failure and is reported.
//   launch_timer switch RUNS STEAMDIR SWITCH_EXE ARG FLOOR_EXE [MINIMAL_EXE]
//       STEAMDIR\steam.exe is started and left running; then SWITCH_EXE ARG is started and
//       timed until a new client runs (a steam.exe created after the old one ended). Beside it:
//       the old client's own shutdown (from the request to quit to its end) and the gap from its
//       end to the new client's creation. FLOOR_EXE (a program that does nothing) is timed from
//       its creation to its end. Medians and their ratios.
//       MINIMAL_EXE ARG, a program doing only what a switch must, is timed like SWITCH_EXE,
//       less the client's own shutdown as well.
//   launch_timer memory TITLE EXE [ARGS]
//       Starts EXE, waits for its visible window, lets it settle and prints the process's peak
//       working set.
//
// Output lines "figure NAME VALUE" are what bench.sh reads; the rest is for people.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchClock.h"

namespace {

using bench::Median;
using bench::Now;

std::wstring Quote(const std::wstring& word) {
    std::wstring quoted = L"\"";
    quoted += word;
    quoted += L"\"";
    return quoted;
}

struct Child {
    PROCESS_INFORMATION info{};
    bool started = false;
    ~Child() {
        if (info.hThread) CloseHandle(info.hThread);
        if (info.hProcess) CloseHandle(info.hProcess);
    }
};

// The working directory is the program's own folder, as when a user starts it from Explorer.
bool Start(const std::wstring& exe, const std::wstring& arguments, Child& child) {
    std::wstring commandLine = Quote(exe);
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::wstring directory = exe.substr(0, exe.find_last_of(L"\\/") + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    child.started =
        CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &child.info) != 0;
    if (!child.started) std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", exe.c_str(), GetLastError());
    return child.started;
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (std::wcscmp(title, search->title) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindVisibleWindow(DWORD processId, const wchar_t* title) {
    WindowSearch search{processId, title, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls every millisecond for at most timeout seconds; returns the window or null.
HWND WaitForWindow(const Child& child, const wchar_t* title, double timeout) {
    const double end = Now() + timeout;
    while (Now() < end) {
        if (HWND window = FindVisibleWindow(child.info.dwProcessId, title)) return window;
        if (WaitForSingleObject(child.info.hProcess, 1) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

void CloseAndWait(const Child& child, HWND window) {
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(child.info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(child.info.hProcess, 1);
        WaitForSingleObject(child.info.hProcess, 5000);
    }
}

// One start-up: seconds from creation to the visible window, or a negative value.
// The program is ended by TerminateProcess once its window shows: closing it would hide the
// window first, which costs Wine about two seconds without a window manager, and the end is not
// what is timed. A start that shows no window says why on the console.
double TimeStartUp(const std::wstring& exe, const wchar_t* title) {
    Child child;
    const double t0 = Now();
    if (!Start(exe, L"", child)) return -1;
    HWND window = WaitForWindow(child, title, 30);
    const double t1 = Now();
    DWORD exitCode = STILL_ACTIVE;
    if (window == nullptr && GetExitCodeProcess(child.info.hProcess, &exitCode) && exitCode != STILL_ACTIVE) {
        std::printf("no window: %ls ended with code 0x%lx after %.0f ms\n", exe.c_str(), exitCode,
                    (t1 - t0) * 1e3);
    } else if (window == nullptr) {
        std::printf("no window: %ls showed none within 30 s\n", exe.c_str());
    }
    TerminateProcess(child.info.hProcess, 0);
    WaitForSingleObject(child.info.hProcess, 10000);
    return window ? t1 - t0 : -1;
}

int StartUpCommand(int runs, const wchar_t* titleA, const std::wstring& exeA, const wchar_t* titleB,
                   const std::wstring& exeB) {
    std::vector<double> a, b;
    // One untimed start each: the first start of an executable pays for reading it from disk.
    (void)TimeStartUp(exeA, titleA);
    (void)TimeStartUp(exeB, titleB);
    for (int i = 0; i < runs; ++i) {
        const double ta = TimeStartUp(exeA, titleA);
        const double tb = TimeStartUp(exeB, titleB);
        if (ta > 0) a.push_back(ta);
        if (tb > 0) b.push_back(tb);
        std::printf("run %2d: %8.1f ms %8.1f ms\n", i + 1, ta * 1e3, tb * 1e3);
    }
    if (a.empty() || b.empty()) {
        std::printf("startup: no window seen\n");
        return 0;
    }
    const double ma = Median(a), mb = Median(b);
    std::printf("figure startup_ms %.1f\nfigure startup_floor_ms %.1f\nfigure startup_ratio %.2f\n", ma * 1e3,
                mb * 1e3, ma / mb);
    return 0;
}

bool SetSteamPath(const std::wstring& directory) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        RegSetValueExW(key, L"SteamPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(directory.c_str()),
                       static_cast<DWORD>((directory.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

struct StartUpVariant {
    std::wstring name;
    std::wstring steamDirectory;
    std::vector<double> times;
    int failures = 0;
};

int StartUpsCommand(int runs, const std::wstring& exe, const wchar_t* title, const std::wstring& floorExe,
                    const wchar_t* floorTitle, const std::wstring& drawnExe, const wchar_t* drawnTitle,
                    std::vector<StartUpVariant> variants) {
    std::vector<double> floor, drawn;
    int floorFailures = 0;
    for (int round = 0; round <= runs; ++round) {
        for (StartUpVariant& variant : variants) {
            // The window drawn with GDI+ right before the bare one, each start of the program
            // after both.
            const double td = drawnExe.empty() ? 0 : TimeStartUp(drawnExe, drawnTitle);
            if (round > 0 && td > 0) drawn.push_back(td);
            const double tf = TimeStartUp(floorExe, floorTitle);
            if (!SetSteamPath(variant.steamDirectory)) {
                std::printf("startups: cannot set SteamPath\n");
                return 1;
            }
            const double t = TimeStartUp(exe, title);
            // The first round warms the disk cache and Wine's own files: not counted.
            if (round == 0) continue;
            if (tf > 0) {
                floor.push_back(tf);
            } else {
                ++floorFailures;
            }
            if (t > 0) {
                variant.times.push_back(t);
            } else {
                ++variant.failures;
            }
            std::printf("round %2d %-14ls %8.1f ms   floor %8.1f ms\n", round, variant.name.c_str(), t * 1e3,
                        tf * 1e3);
        }
    }
    if (floor.empty()) {
        std::printf("startups: the floor showed no window\n");
        return 0;
    }
    const double floorMedian = Median(floor);
    std::printf("figure startup_floor_ms %.1f\nfigure startup_floor_failures %d\n", floorMedian * 1e3,
                floorFailures);
    const double drawnMedian = drawn.empty() ? 0 : Median(drawn);
    if (!drawn.empty())
        std::printf("figure startup_drawn_floor_ms %.1f\nfigure startup_drawn_floor_ratio %.2f\n", drawnMedian * 1e3,
                    drawnMedian / floorMedian);
    for (const StartUpVariant& variant : variants) {
        std::printf("figure startup_%ls_failures %d\n", variant.name.c_str(), variant.failures);
        if (variant.times.empty()) continue;
        const double median = Median(variant.times);
        std::printf("figure startup_%ls_ms %.1f\nfigure startup_%ls_ratio %.2f\n", variant.name.c_str(),
                    median * 1e3, variant.name.c_str(), median / floorMedian);
        if (drawnMedian > 0)
            std::printf("figure startup_%ls_drawn_ratio %.2f\n", variant.name.c_str(), median / drawnMedian);
    }
    return 0;
}

std::vector<DWORD> ProcessesNamed(const wchar_t* name) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, name) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

void TerminateAll(const wchar_t* name) {
    for (DWORD id : ProcessesNamed(name)) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}

// A process's creation and exit times (seconds on the system's 100-ns clock), where known.
double FileTimeSeconds(const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
           1e7;
}

bool ProcessTimes(HANDLE process, double& created, double& exited) {
    FILETIME c{}, e{}, k{}, u{};
    if (!GetProcessTimes(process, &c, &e, &k, &u)) return false;
    created = FileTimeSeconds(c);
    exited = FileTimeSeconds(e);
    return true;
}

// One switch, all in seconds (negative when not seen): from the creation of the switching
// program until the new client exists; the old client's own shutdown (from the creation of the
// first steam.exe started beside it, the request to quit, until the old client ended; 0 when the
// switcher terminates the client instead of asking); and the gap from the old client's end to
// the new client's creation.
struct SwitchTimes {
    double total = -1;
    double clientShutdown = 0;
    double endToStart = -1;
};

SwitchTimes TimeSwitch(const std::wstring& steamExe, const std::wstring& switchExe, const std::wstring& argument) {
    SwitchTimes times;
    TerminateAll(L"steam.exe");
    Child client;
    if (!Start(steamExe, L"", client)) return times;
    Sleep(300);  // let the client settle, as a running client would be
    Child child;
    const double t0 = Now();
    if (!Start(switchExe, argument, child)) return times;
    // Every other steam.exe seen, held open so its times can be read after it ended.
    std::vector<std::pair<DWORD, HANDLE>> seen;
    HANDLE newClient = nullptr;
    const double end = t0 + 30;
    while (Now() < end && newClient == nullptr) {
        for (DWORD id : ProcessesNamed(L"steam.exe")) {
            if (id == client.info.dwProcessId ||
                std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == id; }))
                continue;
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
            if (process != nullptr) seen.emplace_back(id, process);
        }
        // The new client is the one created after the old client ended (the request to quit is
        // a steam.exe too, made while the old one runs).
        double oldCreated = 0, oldExited = 0;
        if (WaitForSingleObject(client.info.hProcess, 0) == WAIT_OBJECT_0 &&
            ProcessTimes(client.info.hProcess, oldCreated, oldExited)) {
            for (const auto& [id, process] : seen) {
                double created = 0, exited = 0;
                if (ProcessTimes(process, created, exited) && created >= oldExited) {
                    newClient = process;
                    times.total = Now() - t0;
                    times.endToStart = created - oldExited;
                    break;
                }
            }
            if (newClient != nullptr && !seen.empty() && seen.front().second != newClient) {
                double requestCreated = 0, requestExited = 0;
                if (ProcessTimes(seen.front().second, requestCreated, requestExited))
                    times.clientShutdown = std::max(0.0, oldExited - requestCreated);
            }
        }
        if (newClient == nullptr) Sleep(1);
    }
    for (const auto& entry : seen) CloseHandle(entry.second);
    if (WaitForSingleObject(child.info.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(child.info.hProcess, 1);
    TerminateAll(L"steam.exe");
    return times;
}

double TimeDoNothing(const std::wstring& exe) {
    Child child;
    const double t0 = Now();
    if (!Start(exe, L"", child)) return -1;
    WaitForSingleObject(child.info.hProcess, 30000);
    return Now() - t0;
}

int SwitchCommand(int runs, const std::wstring& steamDirectory, const std::wstring& switchExe,
                  const std::wstring& argument, const std::wstring& floorExe,
                  const std::wstring& minimalExe) {
    const std::wstring steamExe = steamDirectory + L"\\steam.exe";
    std::vector<double> s, f, m, shutdown, net, gap;
    (void)TimeSwitch(steamExe, switchExe, argument);
    (void)TimeDoNothing(floorExe);
    if (!minimalExe.empty()) (void)TimeSwitch(steamExe, minimalExe, argument);
    for (int i = 0; i < runs; ++i) {
        const SwitchTimes ts = TimeSwitch(steamExe, switchExe, argument);
        const double tf = TimeDoNothing(floorExe);
        // The minimal switcher asks the client to quit as Sorvella does: its figure too is taken
        // less the client's own shutdown.
        const SwitchTimes minimal = minimalExe.empty() ? SwitchTimes{} : TimeSwitch(steamExe, minimalExe, argument);
        const double tm = minimal.total > 0 ? minimal.total - minimal.clientShutdown : 0;
        if (ts.total > 0) {
            s.push_back(ts.total);
            shutdown.push_back(ts.clientShutdown);
            net.push_back(ts.total - ts.clientShutdown);
            gap.push_back(ts.endToStart);
        }
        if (tf > 0) f.push_back(tf);
        if (tm > 0) m.push_back(tm);
        std::printf("run %2d: %8.1f ms (client's own shutdown %6.1f ms, old end to new start %6.1f ms) %8.1f ms %8.1f ms\n",
                    i + 1, ts.total * 1e3, ts.clientShutdown * 1e3, ts.endToStart * 1e3, tf * 1e3, tm * 1e3);
    }
    if (s.empty() || f.empty()) {
        std::printf("switch: no new client seen\n");
        return 0;
    }
    // The whole switch includes the client's own shutdown (it saves its files on the way out),
    // which no switcher can shorten: it is reported beside the switch and subtracted from it.
    const double ms = Median(s), mf = Median(f), mn = Median(net);
    std::printf("figure switch_ms %.1f\nfigure switch_floor_ms %.1f\nfigure switch_ratio %.2f\n", ms * 1e3,
                mf * 1e3, ms / mf);
    std::printf("figure switch_client_shutdown_ms %.1f\nfigure switch_net_ms %.1f\nfigure switch_net_ratio %.2f\n",
                Median(shutdown) * 1e3, mn * 1e3, mn / mf);
    std::printf("figure switch_end_to_start_ms %.1f\n", Median(gap) * 1e3);
    if (!m.empty()) {
        const double minimal = Median(m);
        std::printf("figure switch_minimal_ms %.1f\nfigure switch_vs_minimal_ratio %.2f\n", minimal * 1e3,
                    mn / minimal);
    }
    return 0;
}

int MemoryCommand(const wchar_t* title, const std::wstring& exe, const std::wstring& arguments) {
    Child child;
    if (!Start(exe, arguments, child)) return 0;
    HWND window = WaitForWindow(child, title, 60);
    if (!window) {
        std::printf("memory: no window seen\n");
        CloseAndWait(child, nullptr);
        return 0;
    }
    Sleep(1000);  // painting and the first messages
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(child.info.hProcess, &counters, sizeof counters)) {
        std::printf("figure peak_working_set_kb %llu\nfigure working_set_kb %llu\n",
                    static_cast<unsigned long long>(counters.PeakWorkingSetSize / 1024),
                    static_cast<unsigned long long>(counters.WorkingSetSize / 1024));
    } else {
        std::printf("memory: GetProcessMemoryInfo failed (error %lu)\n", GetLastError());
    }
    CloseAndWait(child, window);
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 2;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"startup" && argc == 7)
        return StartUpCommand(_wtoi(argv[2]), argv[3], argv[4], argv[5], argv[6]);
    if (command == L"startups" && argc >= 9) {
        // An optional "-drawn EXE TITLE" after the floor: the window drawn with GDI+.
        int first = 7;
        std::wstring drawnExe, drawnTitle;
        if (argc >= 12 && std::wstring(argv[7]) == L"-drawn") {
            drawnExe = argv[8];
            drawnTitle = argv[9];
            first = 10;
        }
        if ((argc - first) % 2 != 0) return 2;
        std::vector<StartUpVariant> variants;
        for (int i = first; i + 1 < argc; i += 2) variants.push_back({argv[i], argv[i + 1], {}, 0});
        return StartUpsCommand(_wtoi(argv[2]), argv[3], argv[4], argv[5], argv[6], drawnExe, drawnTitle.c_str(),
                               std::move(variants));
    }
    if (command == L"switch" && (argc == 7 || argc == 8))
        return SwitchCommand(_wtoi(argv[2]), argv[3], argv[4], argv[5], argv[6], argc == 8 ? argv[7] : L"");
    if (command == L"memory" && argc >= 4) {
        std::wstring arguments;
        for (int i = 4; i < argc; ++i) arguments += (i > 4 ? L" " : L"") + Quote(argv[i]);
        return MemoryCommand(argv[2], argv[3], arguments);
    }
    std::fprintf(stderr, "usage: launch_timer startup|startups|switch|memory ...\n");
    return 2;
}
