// Where a start-up spends its time, stage by stage and library by library. Prints figures only;
// nothing here passes or fails.
//
//   startup_stages
//       In one process: the language and the theme chosen (the system's settings read, the
//       texts' table set to the language), GDI+
//       started and the font made, the window built hidden, the accounts
//       loaded from a generated loginusers.vdf on disk, the picker filled, the window shown and
//       painted once. The first round is the process's first (as a start-up meets it) and is
//       printed alone, with the system libraries each stage brought in; then the median of
//       several rounds, each building everything afresh and releasing it again.
//   startup_stages libraries PRODUCT_EXE LOADER_EXE [ROUNDS]
//       The system libraries PRODUCT_EXE imports (loaded before its first line runs) and those
//       the program loads on first use, each loaded in turn by LOADER_EXE
//       (bench/floor/load_libraries.cpp) in fresh processes: per library, the median time of its
//       load after those before it and the modules it brought in.
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "accounts/AccountFile.h"
#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "base/Language.h"
#include "base/UiText.h"
#include "bench/AccountFiles.h"
#include "bench/BenchClock.h"
#include "ui/Toolkit.h"

namespace {

using bench::Median;
using bench::Now;

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The names of the modules loaded in this process.
std::vector<std::wstring> Modules() {
    std::vector<std::wstring> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        names.emplace_back(entry.szModule);
    CloseHandle(snapshot);
    return names;
}

// The modules in after that were not in before, as one line.
std::string NewModules(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after) {
    std::string line;
    for (const std::wstring& name : after) {
        if (std::none_of(before.begin(), before.end(),
                         [&](const std::wstring& b) { return lstrcmpiW(b.c_str(), name.c_str()) == 0; })) {
            char narrow[MAX_PATH];
            WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, narrow, MAX_PATH, nullptr, nullptr);
            line += std::string(line.empty() ? "" : " ") + narrow;
        }
    }
    return line.empty() ? "-" : line;
}

// The DLL names in a PE file's import table, in the table's order.
std::vector<std::string> ImportsOf(const std::wstring& path) {
    std::vector<std::string> names;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return names;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    const bool read =
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
    CloseHandle(file);
    if (!read || bytes.size() < 0x40) return names;
    const auto at = [&](std::size_t offset, auto value) {
        if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    };
    const std::size_t nt = at(0x3C, std::uint32_t{});
    const std::size_t optional = nt + 24;
    const std::uint16_t magic = at(optional, std::uint16_t{});
    const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
    const std::uint32_t importRva = at(directories + 8, std::uint32_t{});
    const std::size_t sections = optional + at(nt + 20, std::uint16_t{});
    const std::uint16_t count = at(nt + 6, std::uint16_t{});
    const auto offsetOf = [&](std::uint32_t rva) -> std::size_t {
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::size_t header = sections + 40u * i;
            const std::uint32_t address = at(header + 12, std::uint32_t{}),
                                size = at(header + 16, std::uint32_t{});
            if (rva >= address && rva < address + std::max(size, at(header + 8, std::uint32_t{})))
                return rva - address + at(header + 20, std::uint32_t{});
        }
        return 0;
    };
    for (std::size_t entry = offsetOf(importRva); entry != 0 && entry + 20 <= bytes.size(); entry += 20) {
        const std::uint32_t name = at(entry + 12, std::uint32_t{});
        if (name == 0) break;
        const std::size_t offset = offsetOf(name);
        if (offset == 0 || offset >= bytes.size()) break;
        names.emplace_back(bytes.c_str() + offset);
    }
    return names;
}

// Runs the loader over the libraries ROUNDS times, each in a fresh process, and prints per
// library the median of its load times and the modules it brought in.
int LibrariesCommand(const std::wstring& product, const std::wstring& loader, int rounds) {
    const std::vector<std::string> imports = ImportsOf(product);
    if (imports.empty()) {
        std::printf("libraries: cannot read the imports of %ls\n", product.c_str());
        return 1;
    }
    // In the order the system loads them for a program: its imports (kernel32 and msvcrt are in
    // every process already), then what the program loads on first use.
    std::vector<std::string> order;
    for (const char* first : {"user32.dll", "gdi32.dll", "advapi32.dll"})
        for (const std::string& name : imports)
            if (lstrcmpiA(name.c_str(), first) == 0) order.push_back(name);
    for (const std::string& name : imports)
        if (std::none_of(order.begin(), order.end(),
                         [&](const std::string& o) { return lstrcmpiA(o.c_str(), name.c_str()) == 0; }) &&
            lstrcmpiA(name.c_str(), "kernel32.dll") != 0 && lstrcmpiA(name.c_str(), "msvcrt.dll") != 0)
            order.push_back(name);
    const std::size_t imported = order.size();
    for (const char* later : {"shell32.dll", "wtsapi32.dll", "oleacc.dll", "oleaut32.dll", "comctl32.dll",
                              "ole32.dll", "dwmapi.dll"})
        if (std::none_of(order.begin(), order.end(),
                         [&](const std::string& o) { return lstrcmpiA(o.c_str(), later) == 0; }))
            order.emplace_back(later);
    std::wstring command = L"\"" + loader + L"\"";
    for (const std::string& name : order) command += L" " + std::wstring(name.begin(), name.end());

    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::string> brought;
    for (int round = 0; round <= rounds; ++round) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 1;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        PROCESS_INFORMATION info{};
        std::wstring line = command;
        if (!CreateProcessW(loader.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &info)) {
            std::printf("libraries: cannot start %ls\n", loader.c_str());
            return 1;
        }
        CloseHandle(writeEnd);
        // Read as it comes, never blocking: a loader that hangs is ended after 30 s.
        std::string output;
        char buffer[4096];
        const double started = Now();
        for (bool ended = false;;) {
            DWORD available = 0, got = 0;
            if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
                if (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
                    output.append(buffer, got);
                continue;
            }
            if (ended) break;
            ended = WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0;
            if (!ended && Now() - started > 30) {
                std::printf("libraries: the loader hung (round %d); ended\n", round);
                TerminateProcess(info.hProcess, 1);
                ended = true;
            }
        }
        CloseHandle(readEnd);
        WaitForSingleObject(info.hProcess, 30000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        if (round == 0) continue;  // warms the disk cache
        for (std::size_t start = 0; start < output.size();) {
            std::size_t end = output.find('\n', start);
            if (end == std::string::npos) end = output.size();
            std::string text = output.substr(start, end - start);
            start = end + 1;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            char name[MAX_PATH] = {}, state[16] = {};
            double ms = 0;
            int used = 0;
            if (std::sscanf(text.c_str(), "library %259s %lf %15s %n", name, &ms, state, &used) >= 3) {
                times[name].push_back(ms);
                brought[name] = std::strcmp(state, "loaded") != 0 ? std::string("(not loaded)")
                                : used > 0 && static_cast<std::size_t>(used) < text.size()
                                    ? text.substr(used)
                                    : std::string("(already in)");
            }
        }
    }
    std::printf("%-14s %9s  %s\n", "library", "median", "modules it brought in (after those above)");
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == imported) std::printf("-- loaded by the program on first use of an action:\n");
        const std::vector<double>& t = times[order[i]];
        std::printf("%-14s %7.2fms  %s\n", order[i].c_str(), t.empty() ? 0.0 : Median(t),
                    brought[order[i]].c_str());
        if (!t.empty()) std::printf("figure library_ms_%s %.2f\n", order[i].c_str(), Median(t));
    }
    std::printf("medians of %d fresh processes; the program's imports are loaded before WinMain\n", rounds);
    return 0;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int StagesCommand();

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv != nullptr && argc >= 4 && std::wstring(argv[1]) == L"libraries")
        return LibrariesCommand(argv[2], argv[3], argc >= 5 ? _wtoi(argv[4]) : 9);
    return StagesCommand();
}

int StagesCommand() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring steam = std::wstring(temp) + L"SorvellaStages";
    CreateDirectoryW(steam.c_str(), nullptr);
    CreateDirectoryW((steam + L"\\config").c_str(), nullptr);
    const std::wstring file = steam + L"\\config\\loginusers.vdf";

    std::printf("%9s %10s %9s %9s %9s %9s %9s %9s %9s\n", "accounts", "bytes", "language", "window", "load",
                "picker", "show", "total", "release");
    for (const std::size_t accounts : {100, 10000, 100000}) {
        const std::string vdf = accountfiles::Normal(accounts);
        if (!WriteFileBytes(file, vdf)) {
            std::printf("cannot write %ls\n", file.c_str());
            return 0;
        }
        const int rounds = accounts <= 10000 ? 9 : 5;
        std::vector<double> language, window, load, picker, show, total, release;
        for (int i = 0; i <= rounds; ++i) {
            const bool first = i == 0 && accounts == 100;  // the process's first window
            const std::vector<std::wstring> m0 = first ? Modules() : std::vector<std::wstring>();
            const double tl = Now();
            // As StartUp does: the language of the texts, then the theme (read there as the window
            // is bound; here on its own as well, so it is timed apart).
            ProgramLanguage = ReadProgramLanguage(false, Language::kChinese);
            base::SetUiLanguage(ProgramLanguage);
            ui::ReadTheme();
            const double ts = Now();
            (void)ui::StartModule();  // the release below shuts it down
            ui::SetDefaultFont("微软雅黑", 12, 5);
            const std::vector<std::wstring> m1 = first ? Modules() : std::vector<std::wstring>();
            const double t0 = Now();
            BuildMainWindow();
            const double t1 = Now();
            const std::vector<std::wstring> m2 = first ? Modules() : std::vector<std::wstring>();
            const bool loaded =
                LoadAccountsFromDirectory(steam, AccountList, [](const std::string&, const std::string&) {});
            const double t2 = Now();
            FillAccountPicker();
            const double t3 = Now();
            const std::vector<std::wstring> m3 = first ? Modules() : std::vector<std::wstring>();
            ShowMainWindow();
            UpdateWindow(MainWindow);
            const double t4 = Now();
            Pump();
            const double t5 = Now();
            const std::vector<std::wstring> m4 = first ? Modules() : std::vector<std::wstring>();
            ReleaseGlobalState();
            const double t6 = Now();
            Pump();
            if (!loaded || AccountList.Count() != 0) std::printf("round %d: not loaded or not released\n", i);
            if (first) {
                std::printf("first round of the process, 100 accounts:\n");
                std::printf("  language+theme %6.2fms\n", (ts - tl) * 1e3);
                std::printf("  GDI+ and font %7.2fms  libraries: %s\n", (t0 - ts) * 1e3,
                            NewModules(m0, m1).c_str());
                std::printf("  window        %7.2fms  libraries: %s\n", (t1 - t0) * 1e3,
                            NewModules(m1, m2).c_str());
                std::printf("  load + picker %7.2fms  libraries: %s\n", (t3 - t1) * 1e3,
                            NewModules(m2, m3).c_str());
                std::printf("  show + paint  %7.2fms  libraries: %s\n", (t5 - t3) * 1e3,
                            NewModules(m3, m4).c_str());
                std::printf(
                    "figure stages_first_language_theme_ms %.2f\n"
                    "figure stages_first_gdiplus_ms %.2f\nfigure stages_first_window_ms %.2f\n"
                    "figure stages_first_load_ms %.2f\nfigure stages_first_show_ms %.2f\n",
                    (ts - tl) * 1e3, (t0 - ts) * 1e3, (t1 - t0) * 1e3, (t3 - t1) * 1e3, (t5 - t3) * 1e3);
            }
            if (i == 0) continue;  // warms the caches and the heap
            language.push_back(ts - tl);
            window.push_back(t1 - t0);
            load.push_back(t2 - t1);
            picker.push_back(t3 - t2);
            show.push_back(t4 - t3);
            total.push_back(t4 - t0);
            release.push_back(t6 - t5);
        }
        std::printf("%9zu %10zu %7.2fms %7.2fms %7.2fms %7.2fms %7.2fms %7.2fms %7.2fms\n", accounts,
                    vdf.size(), Median(language) * 1e3, Median(window) * 1e3, Median(load) * 1e3,
                    Median(picker) * 1e3, Median(show) * 1e3, Median(total) * 1e3, Median(release) * 1e3);
        std::printf("figure stages_load_ms_%zu %.2f\nfigure stages_picker_ms_%zu %.2f\n", accounts,
                    Median(load) * 1e3, accounts, Median(picker) * 1e3);
        std::printf("figure stages_language_theme_ms_%zu %.2f\n", accounts, Median(language) * 1e3);
        std::printf("figure stages_window_ms_%zu %.2f\nfigure stages_show_ms_%zu %.2f\n", accounts,
                    Median(window) * 1e3, accounts, Median(show) * 1e3);
    }
    DeleteFileW(file.c_str());
    RemoveDirectoryW((steam + L"\\config").c_str());
    RemoveDirectoryW(steam.c_str());
    std::printf(
        "medians; language: the texts' language and the theme chosen; window: the hidden window\n"
        "and its controls; load: the file read, rewritten, converted, parsed and listed; picker:\n"
        "filled; show: shown and painted once; release: what the program frees at its end\n");
    return 0;
}
